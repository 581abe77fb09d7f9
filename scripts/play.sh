#!/usr/bin/env bash
# Sets up, builds the engine and the demo game, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
if [ -x build/release/game/velmora ]; then
  exec build/release/game/velmora "$@"
fi
echo "The engine binary is not built yet: this tree holds only its foundation libraries." >&2
exit 1
