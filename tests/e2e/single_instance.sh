# A second start while the first runs ends at once and makes no window.
source "$(dirname "$0")/lib.sh" "$@"
# The first instance runs in real time (SDL's dummy drivers) so that it is still there.
(cd "$GAME" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./velmora 3) &
first=$!
sleep 1.5
(cd "$GAME" && VELMORA_HEADLESS=- VELMORA_TRACE="$GAME/trace2.txt" timeout 30 ./velmora) || fail "second start exit $?"
grep -q "window" "$GAME/trace2.txt" && fail "the second start made a window"
kill -0 $first 2>/dev/null || fail "the first instance is gone"
kill -TERM $first
wait $first || fail "first run exit $?"
echo "single_instance: ok"
