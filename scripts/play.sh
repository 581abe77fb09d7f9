#!/usr/bin/env bash
# Sets up, builds the engine and the demo game (optimised), and starts the demo in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
# Without a display the window could not be shown: say so before anything is installed or built.
# (The engine makes the same check itself; SDL_VIDEODRIVER=dummy or offscreen asks for no window.)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${VELMORA_HEADLESS:-}" ] &&
   ! [[ ",${SDL_VIDEODRIVER:-}," =~ ,(dummy|offscreen), ]]; then
  echo "no display: set DISPLAY or WAYLAND_DISPLAY, or run headless with VELMORA_HEADLESS; see tests/e2e/README.md" >&2
  exit 1
fi
bash scripts/setup.sh
echo "play: building the engine and the demo game, about a minute the first time"
cmake --preset release > /dev/null
# Only what playing needs: the engine, the asset generator and the demo (not the tests and
# benchmarks, which scripts/test.sh builds).
cmake --build --preset release -j "$(nproc)" --target demo
echo "play: starting the game; its window opens now (close it to end)"
exec build/release/game/velmora "$@"
