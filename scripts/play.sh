#!/usr/bin/env bash
# Sets up, builds the engine and the demo game (optimised), and starts the demo in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
exec build/release/game/velmora "$@"
