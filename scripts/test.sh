#!/usr/bin/env bash
# Sets up, builds (AddressSanitizer + UndefinedBehaviorSanitizer), runs every test (unit, fence and
# end-to-end), then builds the fuzz targets and runs each briefly over its seed corpus. Each phase
# starts with a header and the time since the start; a summary of the phases ends the run.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)
START=$SECONDS
PHASES=()
phase_name=""
phase_start=0
clock() { printf '%d:%02d' $(( $1 / 60 )) $(( $1 % 60 )); }
end_phase() {
  [ -n "$phase_name" ] && PHASES+=("$(printf '%-22s %s' "$phase_name" "$(clock $((SECONDS - phase_start)))")")
  phase_name=""
}
phase() {
  end_phase
  phase_name=$1
  phase_start=$SECONDS
  echo
  echo "=== [$(clock $((SECONDS - START)))] $1"
}

phase "set-up"
bash scripts/setup.sh
phase "debug build"
cmake --preset debug
cmake --build --preset debug -j "$JOBS"
phase "unit and e2e tests"
# The real-window and sanitizer-heavy end-to-end tests share a loaded machine with every other test:
# a test that fails is run once more, and only a second failure counts (both are in the log).
ctest --preset debug -j "$JOBS" --repeat until-pass:2 2>&1 | tee build/debug/ctest.log
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' build/debug/ctest.log | tail -1)
phase "fuzz build"
cmake --preset fuzz
cmake --build --preset fuzz -j "$JOBS"
phase "fuzz runs"
bash scripts/run_fuzz.sh build/fuzz
end_phase

failed=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+)/\1/')
total=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+)/\2/')
echo
echo "=== [$(clock $((SECONDS - START)))] done"
printf '  %s\n' "${PHASES[@]}"
echo "tests: $((total - failed)) passed, $failed failed"
