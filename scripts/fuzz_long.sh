#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz (or FUZZ_BUILD) for the given time, default 600 s, several
# at once: half the cores, or FUZZ_JOBS targets at a time. Seeds as in run_fuzz.sh. Prints one line
# per target (inputs run, coverage, result); a failing target's log and crash input are kept in
# the results folder, which is printed. Exit 1 when any target failed.
# Usage: scripts/fuzz_long.sh [seconds]
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/scripts/fuzz_seeds.sh"
SECONDS_EACH=${1:-600}
BUILD=${FUZZ_BUILD:-$ROOT/build/fuzz}
JOBS=${FUZZ_JOBS:-$(( $(nproc) / 2 ))}
((JOBS >= 1)) || JOBS=1
OUT=$(mktemp -d /tmp/fuzz-long-XXXXXX)
shopt -s nullglob
targets=()
for exe in "$BUILD"/fuzz/fuzz_*; do [ -x "$exe" ] && targets+=("$exe"); done
((${#targets[@]})) || { echo "fuzz_long: no targets in $BUILD/fuzz (build the fuzz preset first)" >&2; exit 1; }
echo "fuzz_long: ${#targets[@]} targets, $SECONDS_EACH s each, $JOBS at a time; results in $OUT"

# One target: its corpus grows in a scratch folder that is removed afterwards; the last lines of
# libFuzzer's report become "<runs> <coverage> <result>" in $OUT/<name>.result.
run_one() {
  local exe=$1 name work code runs cov result
  name=$(basename "$exe"); name=${name#fuzz_}
  work=$(mktemp -d /tmp/fuzz-long-corpus-XXXXXX)
  fuzz_seeds "$ROOT" "$name" "$work"
  "$exe" -max_total_time="$SECONDS_EACH" -max_len=4096 -rss_limit_mb=2048 -timeout=30 \
    -artifact_prefix="$OUT/$name-" -print_final_stats=1 "$work" "${SEEDS[@]}" > "$OUT/$name.log" 2>&1
  code=$?
  runs=$(grep -oE '^stat::number_of_executed_units: *[0-9]+' "$OUT/$name.log" | grep -oE '[0-9]+$' | tail -1)
  [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "$OUT/$name.log" | tail -1 | tr -d '#')
  cov=$(grep -oE 'cov: [0-9]+' "$OUT/$name.log" | tail -1 | grep -oE '[0-9]+')
  if [ "$code" = 0 ]; then
    result=clean
  else
    result=$(grep -oE 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer): [a-z-]+' "$OUT/$name.log" | head -1 | sed 's/ERROR: //; s/ /-/g')
    result="FAILED(${result:-exit-$code})"
  fi
  [ "$code" = 0 ] && rm -f "$OUT/$name.log"
  echo "${runs:-?} ${cov:-?} $result" > "$OUT/$name.result"
  rm -rf "$work" "$work.seeds"
}

for exe in "${targets[@]}"; do
  while (( $(jobs -rp | wc -l) >= JOBS )); do wait -n; done
  run_one "$exe" &
done
wait

failed=0
printf '%-22s %12s %8s  %s\n' target runs coverage result
for exe in "${targets[@]}"; do
  name=$(basename "$exe"); name=${name#fuzz_}
  read -r runs cov result < "$OUT/$name.result"
  printf '%-22s %12s %8s  %s\n' "$name" "$runs" "$cov" "$result"
  [ "$result" = clean ] || failed=1
done
rm -f "$OUT"/*.result
rmdir "$OUT" 2>/dev/null || echo "fuzz_long: logs and crash inputs of the failed targets are in $OUT"
exit $failed
