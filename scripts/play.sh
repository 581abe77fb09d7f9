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
cmake --preset release
cmake --build --preset release -j "$(nproc)"
exec build/release/game/velmora "$@"
