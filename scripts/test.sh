#!/usr/bin/env bash
# Sets up, builds (AddressSanitizer + UndefinedBehaviorSanitizer), runs every test (unit, fence and
# end-to-end), then builds the fuzz targets and runs each briefly over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
JOBS=$(nproc)

cmake --preset debug
cmake --build --preset debug -j "$JOBS"
ctest --preset debug -j "$JOBS" 2>&1 | tee build/debug/ctest.log
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' build/debug/ctest.log | tail -1)

cmake --preset fuzz
cmake --build --preset fuzz -j "$JOBS"
bash scripts/run_fuzz.sh build/fuzz

failed=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+)/\1/')
total=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+)/\2/')
echo "tests: $((total - failed)) passed, $failed failed"
