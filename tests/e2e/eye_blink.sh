# Lira blinks on the game screen, headless: the demo's define file gives ch_lira_a an eye-blink
# part (the closed eyes, 120 x 40, over her eyes at (140, 135) when she stands at x 0) and waits of
# 3000 ms plus a random part below 2000 ms, each blink lasting 60 ms. Her first line is held for
# six seconds with a screenshot every 20 ms: after the first wait her eyes close, for one frame
# time, and open again exactly as before, and nothing else on the screen changes meanwhile. The
# game starts from the title's new game (from_new_game: the times below count from it).
source "$(dirname "$0")/lib.sh" "$@"
use_demo_game
T="$GAME/trace.txt"
click() { printf '%s button_down left %s %s\n%s button_up left %s %s\n' "$1" "$2" "$3" "$(($1 + 50))" "$2" "$3"; }
# The opening movie, the welcome with its Sleep and KeyWait; the click at 2500 ends the KeyWait and
# Lira comes in with her first line (Effect 0).
script() {
  echo "500 move 400 300"
  for t in 600 1000 2000 2500; do click $t 400 300; done
  for t in $(seq 2600 20 8400); do echo "$t screenshot b$t.png"; done
  echo "8500 close"
}
run_headless "$(script | from_new_game)" || fail "exit code $?"
grep -q " box " "$T" && fail "unexpected message box: $(grep " box " "$T")"
eyes() { convert "$GAME/b$1.png" -crop 120x40+140+135 +repage -depth 8 rgb:- | md5sum | cut -c1-32; }
# The scene above the message window without the eyes.
around() {
  convert "$GAME/b$1.png" -crop 800x444+0+0 +repage -fill black -draw 'rectangle 140,135 259,174' "$GAME/around$1.png"
}
open_eyes=$(eyes 2600)
first='' last=''
for t in $(seq 2620 20 8400); do
  if [ "$(eyes "$t")" != "$open_eyes" ]; then
    [ -n "$first" ] || first=$t
    last=$t
  elif [ -n "$first" ]; then
    break
  fi
done
[ -n "$first" ] || fail "Lira never blinks in six seconds"
# The first wait is 3000 ms at least after the Effect at 2500.
[ "$first" -ge 5500 ] || fail "the eyes close at $first, before the first wait is over"
# Closed for one frame time (60 ms): three or four screenshots 20 ms apart, the loop's step aside.
span=$((last - first + 20))
[ "$span" -ge 40 ] && [ "$span" -le 80 ] || fail "the eyes stay closed $span ms ($first to $last)"
after=$((last + 20))
[ "$(eyes "$after")" = "$open_eyes" ] || fail "the open eyes are not put back exactly at $after"
closed_px=$(compare -metric AE "$GAME/b$((first - 20)).png" "$GAME/b$first.png" null: 2>&1 || true)
[ "$closed_px" -gt 200 ] || fail "the closed eyes change only $closed_px pixels"
around $((first - 20))
around "$first"
same=$(compare -metric AE "$GAME/around$((first - 20)).png" "$GAME/around$first.png" null: 2>&1 || true)
[ "$same" = 0 ] || fail "the blink changed $same pixels away from the eyes"
echo "eye_blink: ok (closed from $first to $last)"
