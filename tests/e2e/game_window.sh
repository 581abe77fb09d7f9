# The demo read in a real X window as a person would: under Xvfb with a window manager, clicks with
# xdotool through the first messages, a key for the key wait, up to the choice menu, whose plates
# the screenshot of the window shows; the window then closes through the window manager.
source "$(dirname "$0")/lib.sh" "$@"
DEMO=$(dirname "$ENGINE")
[ -f "$DEMO/rusk_sce.dat" ] || fail "the demo game was not built beside the engine"
rm -rf "${GAME:?}"/*
cp -r "$DEMO"/. "$GAME"/
cp "$ENGINE" "$GAME/velmora"
rm -f "$GAME/rusk_system.dat" "$GAME/rusk_save.sav"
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
# The logo and the warning picture (6 s, longer on a busy machine), then the title: its picture is
# that of "p_menu", which the window shows once the title is up; then the title's new game.
"${KZX_CONVERT_TOOL:?kzx_convert tool}" to-png "$GAME/cg/p_menu.kzx" "$GAME/p_menu.png" || fail "no p_menu"
convert "$GAME/p_menu.png" -crop 800x600+0+0 +repage -alpha off "$GAME/title.png"
on_title() { [ "$(compare -metric AE "$GAME/waiting.png" "$GAME/title.png" null: 2>&1)" = 0 ]; }
up=""
for _ in $(seq 60); do
  shot waiting.png
  convert "$GAME/waiting.png" -alpha off "$GAME/waiting.png"
  on_title && { up=1; break; }; sleep 0.5
done
[ -n "$up" ] || fail "the title did not appear"
sleep 0.5
DISPLAY=$D xdotool mousemove --window "$win" 377 470
sleep 0.3
DISPLAY=$D xdotool mousedown 1; sleep 0.1; DISPLAY=$D xdotool mouseup 1
DISPLAY=$D xdotool mousemove --window "$win" 400 300
sleep 2.5  # the demo's 2-second opening movie ends by itself
shot first.png
# Into the 500 ms Sleep, into the key wait, out of it with Return, over messages 2 and 3. Each
# press is released a moment later, as a hand does: a release in the same pass as its press clears
# the code before the screen reads it.
for action in click click key click click; do
  if [ $action = key ]; then
    DISPLAY=$D xdotool keydown Return; sleep 0.1; DISPLAY=$D xdotool keyup Return
  else
    DISPLAY=$D xdotool mousedown 1; sleep 0.1; DISPLAY=$D xdotool mouseup 1
  fi
  sleep 0.7
done
shot menu.png
# A plate at x 610 (the two at y 121 and 291, 56 high) differs from the opening's background
# picture BG005, which the screen shows there otherwise.
"${KZX_CONVERT_TOOL:?kzx_convert tool}" to-png "$GAME/cg/BG005.kzx" "$GAME/scene.png" || fail "BG005 unreadable"
convert "$GAME/scene.png" -alpha off "$GAME/scene.png"
same_as_scene() { [ "$(px "$1" 610 "$2")" = "$(px scene.png 610 "$2")" ]; }
same_as_scene first.png 150 || fail "a plate before the menu opened"
for y in 150 320; do
  same_as_scene menu.png $y && fail "menu.png: no plate at y $y"
done
DISPLAY=$D wmctrl -c "VELMORA"
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the window did not close"
wait $pid || { rc=$?; tail -30 "$GAME/stderr.txt" >&2; fail "exit code $rc"; }
echo "game_window: ok"
