#!/usr/bin/env bash
# Sets up, builds (AddressSanitizer + UndefinedBehaviorSanitizer), runs every test, then builds the
# fuzz targets and runs each briefly over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
JOBS=$(nproc)

cmake --preset debug
cmake --build --preset debug -j "$JOBS"
ctest --preset debug -j "$JOBS"

cmake --preset fuzz
cmake --build --preset fuzz -j "$JOBS"
bash scripts/run_fuzz.sh build/fuzz
