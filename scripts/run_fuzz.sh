#!/usr/bin/env bash
# Runs every fuzz target in the given build folder for a bounded number of inputs,
# seeded with tests/fixtures/<name>/ where that folder exists.
set -euo pipefail
BUILD=${1:-build/fuzz}
RUNS=${FUZZ_RUNS:-20000}
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
shopt -s nullglob
count=0
for exe in "$BUILD"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe"); name=${name#fuzz_}
  work=$(mktemp -d)
  seeds=()
  if [ -d "$ROOT/tests/fixtures/$name" ]; then seeds+=("$ROOT/tests/fixtures/$name"); fi
  echo "fuzz: $name ($RUNS runs)"
  "$exe" -runs="$RUNS" -max_len=4096 -rss_limit_mb=2048 "$work" "${seeds[@]}" > "$work.log" 2>&1 || {
    tail -50 "$work.log"; echo "fuzz: $name FAILED"; exit 1; }
  rm -rf "$work" "$work.log"
  count=$((count+1))
done
echo "fuzz: $count targets ran clean"
