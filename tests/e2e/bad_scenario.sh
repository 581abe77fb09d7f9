# A corrupt compiled scenario in a normal launch: a message box says so, the program ends cleanly
# with 1 (the game did not start), and nothing else in the folder is changed.
source "$(dirname "$0")/lib.sh" "$@"
rm "$GAME/rusk_sce.txt"
head -c 37 /dev/urandom > "$GAME/rusk_sce.dat"
before=$(cd "$GAME" && ls -l --time-style=+%s | sha1sum)
code=0
run_headless $'1000 close\n' || code=$?
[ "$code" = 1 ] || fail "exit code $code, expected 1"
T="$GAME/trace.txt"
expect_in_trace "$T" "box ["
grep -q "startup loop" "$T" && fail "the game ran on a corrupt scenario"
grep -q "shutdown settings" "$T" && fail "an early end ran the shutdown steps"
rm "$GAME/trace.txt" "$GAME/input.txt"
after=$(cd "$GAME" && ls -l --time-style=+%s | sha1sum)
[ "$before" = "$after" ] || fail "the folder changed: $(ls -la "$GAME")"
echo "bad_scenario: ok"
