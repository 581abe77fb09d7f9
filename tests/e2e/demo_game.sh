# The demo game as built: its compiled files load in a normal launch, the program runs through a
# few clicks and keys and ends through the window's close with the settings written.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_game
run_headless $'100 move 400 300\n200 button_down left 400 300\n250 button_up left 400 300\n900 key_down 13\n950 key_up 13\n3000 close\n' \
  || fail "exit code $?"
T="$GAME/trace.txt"
expect_in_trace "$T" "startup loop"
expect_in_trace "$T" "t=3000 startup shutdown"
grep -q "box" "$T" && fail "unexpected message box: $(grep box "$T")"
expect_file_size "$GAME/rusk_system.dat" 59320
echo "demo_game: ok"
