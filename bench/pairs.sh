#!/usr/bin/env bash
# Runs the side-by-side pairs of engine_bench (pair/<name>/engine and pair/<name>/reference) with
# Google Benchmark's random interleaving, so that both sides of a pair share the machine's load,
# and prints one line per pair: the name (operation:reference:content), both medians in
# microseconds and their ratio (engine / reference; below 1 the engine is faster). Pairs whose
# reference computes other pixels are marked "time only".
#
# Usage: bench/pairs.sh [filter]    (a regular expression on the pair names)
# Environment: BUILD (default build/release), REPS (repetitions, default 12), MIN_TIME (seconds
# per repetition, default 0.05), ENGINE_BENCH_KERNELS (reference, sse2 or avx2; default the best).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=${BUILD:-$ROOT/build/release}/bench/engine_bench
[ -x "$BIN" ] || { echo "no $BIN: cmake --preset release && cmake --build --preset release --target engine_bench" >&2; exit 1; }
FILTER=${1:-.}
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
"$BIN" --benchmark_filter="^pair/.*($FILTER).*" --benchmark_enable_random_interleaving=true \
  --benchmark_repetitions="${REPS:-12}" --benchmark_min_time="${MIN_TIME:-0.05}" \
  --benchmark_report_aggregates_only=true --benchmark_format=csv >"$OUT" 2>/dev/null
REPS_TEXT="medians of ${REPS:-12} interleaved repetitions"
echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) CPUs," \
  "load $(cut -d' ' -f1-3 /proc/loadavg), kernels ${ENGINE_BENCH_KERNELS:-best}, $REPS_TEXT"
awk -F, '
  $1 ~ /_median"?$/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
    split(name, part, "/"); pair = part[2]; side = part[3]
    # CSV columns: name, iterations, real_time (us), cpu_time, time_unit, bytes/s, items/s, label.
    med[pair, side] = $3; if ($8 ~ /time only/) only[pair] = 1
    if (!(pair in seen)) { seen[pair] = 1; order[++count] = pair }
  }
  END {
    for (i = 1; i <= count; ++i) {
      p = order[i]; e = med[p, "engine"]; r = med[p, "reference"]
      printf "%-52s %12.1f %12.1f %7.2f%s\n", p, e, r, (r > 0 ? e / r : 0), (p in only ? "  time only" : "")
    }
  }' "$OUT" | sort >"$OUT.table"
printf "%-52s %12s %12s %7s\n" "pair (operation:reference:content)" "engine us" "reference us" "ratio"
cat "$OUT.table"
rm -f "$OUT.table"
