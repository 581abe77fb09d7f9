#!/usr/bin/env bash
# Runs every fuzz target in the given build folder for a bounded number of inputs,
# seeded with tests/fixtures/<name>/ where that folder exists.
set -euo pipefail
BUILD=${1:-build/fuzz}
RUNS=${FUZZ_RUNS:-20000}
# Each target stops at whichever comes first: RUNS inputs or this many seconds.
SECONDS_EACH=${FUZZ_SECONDS:-20}
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/fuzz_seeds.sh"
shopt -s nullglob
count=0
for exe in "$BUILD"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe"); name=${name#fuzz_}
  work=$(mktemp -d)
  fuzz_seeds "$ROOT" "$name" "$work"
  echo "fuzz: $name (at most $RUNS runs or $SECONDS_EACH s)"
  "$exe" -runs="$RUNS" -max_total_time="$SECONDS_EACH" -max_len=4096 -rss_limit_mb=2048 "$work" "${SEEDS[@]}" > "$work.log" 2>&1 || {
    tail -50 "$work.log"; echo "fuzz: $name FAILED"; exit 1; }
  rm -rf "$work" "$work.log" "$work.seeds"
  count=$((count+1))
done
echo "fuzz: $count targets ran clean"
