# The debug windows as real X windows, used as a developer would: under Xvfb with a window manager,
# launch 6 opens the FLAG WINDOW and the running-scenario display beside the game, the game keeps
# the keyboard; a system flag is clicked, typed and SET with the mouse and keys; closing the FLAG
# WINDOW only hides it; closing the game saves the flag, which the next run shows.
source "$(dirname "$0")/lib.sh" "$@"
for tool in Xvfb openbox xdotool wmctrl xwininfo import; do
  command -v $tool >/dev/null || { echo "x11_debug_windows: $tool missing, not run"; exit 0; }
done
export LC_ALL=C.UTF-8
use_demo_sources
run_headless $'100 close\n' 2 || fail "compile exit code $?"
D=:$((200 + RANDOM % 100))
Xvfb $D -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=""
pid=""
cleanup() { local rc=$?; kill $pid $wm $xvfb 2>/dev/null || true; finish_game_folder $rc; }
trap cleanup EXIT
for _ in $(seq 50); do DISPLAY=$D xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$D openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
(cd "$GAME" && DISPLAY=$D SDL_AUDIODRIVER=dummy exec ./velmora 6) &
pid=$!
listed() { DISPLAY=$D wmctrl -l | grep -q "$1"; }
for name in "VELMORA　Ver.1.01" "FLAG WINDOW" "実行中のシナリオ表示"; do
  for _ in $(seq 100); do listed "$name" && break; sleep 0.1; done
  listed "$name" || fail "no window $name: $(DISPLAY=$D wmctrl -l)"
done
sleep 0.5
active=$(DISPLAY=$D xdotool getactivewindow getwindowname)
[ "$active" = "VELMORA　Ver.1.01" ] || fail "the debug windows took the keyboard from the game: $active"
DISPLAY=$D import -window root "$GAME/opened.png"
[ -s "$GAME/opened.png" ] || fail "no screenshot"

# Client origin of the FLAG WINDOW on the desktop.
info=$(DISPLAY=$D xwininfo -name "FLAG WINDOW")
ox=$(echo "$info" | awk '/Absolute upper-left X/ {print $4}')
oy=$(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')
click() { DISPLAY=$D xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; sleep 0.3; }
click 630 206  # Global表示/非表示: the global half opens
click 61 332   # g5
DISPLAY=$D xdotool type 1234
DISPLAY=$D xdotool key Tab space  # to SET, and press it
sleep 0.3
DISPLAY=$D import -window root "$GAME/set.png"
DISPLAY=$D wmctrl -c "FLAG WINDOW"
sleep 0.5
listed "FLAG WINDOW" && fail "the FLAG WINDOW did not close"
kill -0 $pid 2>/dev/null || fail "closing the FLAG WINDOW ended the game"
DISPLAY=$D wmctrl -c "VELMORA"
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the game did not close"
wait $pid || fail "exit code $?"
pid=""

run_headless $'100 dialog_fields 101 flags.txt\n200 close\n' 6 || fail "headless launch 6 exit $?"
grep -qP '^1114\tfield\tshown\t-\t1234$' "$GAME/flags.txt" \
  || fail "g5 was not set: $(grep -P '^1114\t' "$GAME/flags.txt")"
echo "x11_debug_windows: ok"
