# The program's own message box in a real X window (Xvfb with a window manager): a damaged save
# file and a damaged settings file each give a box over the game's window, drawn with the text
# service, so its Japanese text is on screen (the screenshot holds text; tests/platform's
# message_box_test checks the box's pixels against the text service's rendering of its lines);
# Return answers the first, the window manager's close answers the second, and the game then runs
# on and closes with exit 0.
source "$(dirname "$0")/lib.sh" "$@"
start_x_display convert
head -c 1000 /dev/urandom > "$GAME/rusk_save.sav"
head -c 1000 /dev/urandom > "$GAME/rusk_system.dat"
(cd "$GAME" && DISPLAY=$D SDL_AUDIODRIVER=dummy exec ./velmora 3 2> "$GAME/err.txt") &
pid=$!
X_ALSO_KILL=$pid
# The box: the program's window titled VELMORA that is not the 800x600 game window.
find_box() {
  local id geo
  for id in $(DISPLAY=$D xdotool search --onlyvisible --name "VELMORA" 2>/dev/null); do
    geo=$(DISPLAY=$D xdotool getwindowgeometry "$id" | grep -oE '[0-9]+x[0-9]+$')
    [ "$geo" != "800x600" ] && { echo "$id"; return 0; }
  done
  return 1
}
wait_box() {
  local b=""
  for _ in $(seq 100); do b=$(find_box) && break; sleep 0.1; done
  [ -n "$b" ] || fail "no message box appeared"
  sleep 0.5  # mapped by the window manager and drawn
  echo "$b"
}
box_gone() { # id
  for _ in $(seq 50); do DISPLAY=$D xdotool getwindowname "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done
  return 1
}
box=$(wait_box)
DISPLAY=$D import -window "$box" "$GAME/box1.png"
# Text is drawn: many dark pixels on the light face (a box whose text fell back to missing glyphs or
# to nothing would have almost none).
dark=$(convert "$GAME/box1.png" -colorspace Gray -threshold 50% -format '%[fx:int(w*h*(1-mean))]' info:)
[ "$dark" -gt 400 ] || fail "the box shows hardly any text ($dark dark pixels)"
DISPLAY=$D xdotool windowactivate --sync "$box" key Return 2>/dev/null || DISPLAY=$D xdotool key --window "$box" Return
box_gone "$box" || fail "Return did not answer the box"

box2=$(wait_box)
[ "$box2" != "$box" ] || fail "the second box is the first"
DISPLAY=$D wmctrl -i -c "$(printf '0x%08x' "$box2")"
box_gone "$box2" || fail "the window manager's close did not answer the box"

# The game runs on; its window closes as usual.
win=""
for _ in $(seq 100); do
  win=$(DISPLAY=$D xdotool search --onlyvisible --name "VELMORA" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break; sleep 0.1
done
[ -n "$win" ] || fail "the game window is gone"
DISPLAY=$D wmctrl -i -c "$(printf '0x%08x' "$win")"
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the game did not close"
wait $pid || fail "exit code $?"
grep -q "message box" "$GAME/err.txt" && fail "a box went to stderr instead of the screen"
echo "x11_message_box: ok"
