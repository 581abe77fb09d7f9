# A real X window, used as a person would: under Xvfb with a window manager, a key and a click,
# a screenshot, then closing it through the window manager as the close button does.
source "$(dirname "$0")/lib.sh" "$@"
start_x_display
(cd "$GAME" && DISPLAY=$D SDL_AUDIODRIVER=dummy ./velmora 3) &
pid=$!
find_game_window
titled=""
for _ in $(seq 100); do  # the window manager takes the window over a moment after it appears
  DISPLAY=$D wmctrl -l | grep -q "VELMORA　Ver.1.01" && { titled=1; break; }; sleep 0.1
done
[ -n "$titled" ] || fail "the title is not VELMORA　Ver.1.01: $(DISPLAY=$D wmctrl -l)"
DISPLAY=$D xdotool key --window "$win" Return
DISPLAY=$D xdotool mousemove --window "$win" 400 300 click 1
DISPLAY=$D import -window root "$GAME/screen.png"
[ -s "$GAME/screen.png" ] || fail "no screenshot"
# A second start while the first runs ends at once.
(cd "$GAME" && DISPLAY=$D SDL_AUDIODRIVER=dummy timeout 20 ./velmora) || fail "second start exit $?"
DISPLAY=$D wmctrl -c "VELMORA"
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the window did not close"
wait $pid || fail "exit code $?"
expect_file_size "$GAME/rusk_system.dat" 59320
echo "x11_window: ok"
