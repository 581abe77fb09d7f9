# Shared helpers of the end-to-end tests. Usage from a test: source "$(dirname "$0")/lib.sh" "$@"
set -euo pipefail
ENGINE=${1:?engine binary}
ROOT=${2:?source root}
GAME=$(mktemp -d /tmp/e2e-game-XXXXXX)
trap 'rm -rf "$GAME"' EXIT
cp "$ENGINE" "$GAME/velmora"
# The single-instance lock lives in the runtime folder: one per test, so tests may run in parallel.
export XDG_RUNTIME_DIR="$GAME/.run"
mkdir -p "$XDG_RUNTIME_DIR"
mkdir -p "$GAME/cg" "$GAME/voice" "$GAME/bgm" "$GAME/movie"
# A small scenario in the engine's own language: a label, two message lines and a jump.
printf 'Label start\r\nhello\r\nworld\r\nGoto start\r\n' > "$GAME/rusk_sce.txt"

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_file_size() { # path size
  [ -f "$1" ] || fail "missing $1"
  local s; s=$(stat -c %s "$1"); [ "$s" = "$2" ] || fail "$1 is $s bytes, expected $2"
}
expect_in_trace() { # trace text...
  grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "trace lacks: $2"; }
}
# Runs the engine headless in the game folder: run_headless <script text> [args...]
run_headless() {
  local script=$1; shift
  printf '%s' "$script" > "$GAME/input.txt"
  (cd "$GAME" && VELMORA_HEADLESS="$GAME/input.txt" VELMORA_TRACE="$GAME/trace.txt" \
     VELMORA_SCREENSHOTS="$GAME" timeout 120 ./velmora "$@")
}
# Puts the demo game's sources into the game folder, converted to Shift-JIS with CR LF line ends.
use_demo_sources() {
  for pair in scenario.txt:rusk_sce.txt define.txt:rusk_define.txt fonttype.txt:fonttype.txt; do
    src=${pair%%:*}; dst=${pair##*:}
    [ -f "$ROOT/demo/$src" ] || continue
    sed 's/$/\r/' "$ROOT/demo/$src" | iconv -f UTF-8 -t CP932 > "$GAME/$dst"
  done
}
