# The same input script run twice gives the same trace and the same screenshots.
source "$(dirname "$0")/lib.sh" "$@"
script=$'100 move 300 200\n150 button_down left 300 200\n200 button_up left 300 200\n400 screenshot a.png\n700 key_down 13\n750 key_up 13\n1200 screenshot b.png\n1500 close\n'
export VELMORA_TRACE_PRESENTS=1
run_headless "$script" 3 || fail "first run exit $?"
mkdir "$GAME/first"; mv "$GAME/trace.txt" "$GAME/a.png" "$GAME/b.png" "$GAME/first/"
rm -f "$GAME/rusk_system.dat"
run_headless "$script" 3 || fail "second run exit $?"
cmp -s "$GAME/first/trace.txt" "$GAME/trace.txt" || { diff "$GAME/first/trace.txt" "$GAME/trace.txt" >&2; fail "traces differ"; }
for f in a.png b.png; do cmp -s "$GAME/first/$f" "$GAME/$f" || fail "$f differs"; done
echo "repeatable_runs: ok"
