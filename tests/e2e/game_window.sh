# The demo read in a real X window as a person would: under Xvfb with a window manager, clicks with
# xdotool through the first messages, a key for the key wait, up to the choice menu, whose plates
# the screenshot of the window shows; the window then closes through the window manager.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_game
start_x_display convert
(cd "$GAME" && DISPLAY=$D SDL_AUDIODRIVER=dummy ./velmora 2>"$GAME/stderr.txt") &
pid=$!
find_game_window
for _ in $(seq 100); do
  DISPLAY=$D wmctrl -l | grep -q "VELMORA" && break; sleep 0.1
done
sleep 0.5
px() { convert "$GAME/$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
shot() { DISPLAY=$D import -window "$win" "$GAME/$1"; [ -s "$GAME/$1" ] || fail "no screenshot $1"; }
# Input goes to the focused window only (the engine reads no code while it is inactive).
DISPLAY=$D xdotool windowactivate --sync "$win" 2>/dev/null || DISPLAY=$D xdotool windowfocus --sync "$win"
DISPLAY=$D xdotool mousemove --window "$win" 400 300
# The demo's 2-second opening movie ends by itself; then message 0 is revealed on a black scene.
ink() { convert "$GAME/$1" -crop 770x100+20+478 -format '%[fx:mean]' info:; }
ended=""
for _ in $(seq 40); do
  sleep 0.5; shot first.png
  if [ "$(px first.png 600 110)" = "#000000" ] && awk -v m="$(ink first.png)" 'BEGIN { exit !(m > 0) }'; then
    ended=1; break
  fi
done
[ -n "$ended" ] || fail "the opening movie did not end with message 0 on screen"
sleep 1  # the reveal of message 0 is over: the next click advances instead of completing it
press() { # click | key: released a moment later, as a hand does (a release in the same main-loop
          # pass as its press clears the code before the screen reads it)
  if [ "$1" = key ]; then
    DISPLAY=$D xdotool keydown Return; sleep 0.1; DISPLAY=$D xdotool keyup Return
  else
    DISPLAY=$D xdotool mousedown 1; sleep 0.1; DISPLAY=$D xdotool mouseup 1
  fi
}
# Into the 500 ms Sleep, into the key wait, out of it with Return, over messages 2 and 3.
for action in click click key click click; do press $action; sleep 0.8; done
menu=""
for _ in $(seq 20); do
  shot menu.png
  [ "$(px menu.png 600 110)" != "#000000" ] && { menu=1; break; }
  sleep 0.5
done
[ -n "$menu" ] || fail "the choice menu did not open"
for y in 110 210 310; do
  [ "$(px menu.png 600 $y)" != "#000000" ] || fail "menu.png: no plate at y $y"
done
[ "$(px menu.png 600 180)" = "#000000" ] || fail "menu.png: something between the plates"
DISPLAY=$D wmctrl -c "VELMORA"
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the window did not close"
wait $pid || { rc=$?; tail -30 "$GAME/stderr.txt" >&2; fail "exit code $rc"; }
echo "game_window: ok"
