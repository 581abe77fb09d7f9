# A fresh folder: the program starts, runs until the scripted close, shuts down in order and
# writes the settings file.
source "$(dirname "$0")/lib.sh" "$@"
run_headless $'500 close\n' || fail "exit code $?"
expect_file_size "$GAME/rusk_system.dat" 59320
T="$GAME/trace.txt"
expect_in_trace "$T" "window VELMORA"
order=$(grep -o 'startup [a-z]*' "$T" | tr '\n' ' ')
[ "$order" = "startup init startup define startup scenario startup loop startup shutdown " ] || fail "order: $order"
expect_in_trace "$T" "t=500 startup shutdown"
echo "startup_shutdown: ok"
