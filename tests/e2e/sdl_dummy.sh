# The real SDL backend on SDL's dummy drivers: it starts, presents and quits cleanly when asked to
# close (the terminate signal reaches the program as a close request).
source "$(dirname "$0")/lib.sh" "$@"
(cd "$GAME" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./velmora 3) &
pid=$!
sleep 2
kill -TERM $pid
wait $pid || fail "exit code $?"
expect_file_size "$GAME/rusk_system.dat" 59320
echo "sdl_dummy: ok"
