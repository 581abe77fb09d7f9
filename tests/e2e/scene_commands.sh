# The demo's picture commands on the game screen, headless: after the first choice the
# characters stand where CgMid, CgMidXY and CgMidMove put them, drawn through their masks; in the
# showcase before the end, CgDrawKey puts a piece of another picture on the scene and CgShow shows it,
# TextOut writes on the screen, CgInitRect and CgDraw take both away again, and the event wait
# goes on by the region the player clicks; Trainer comes back at once. The game starts from the
# title's new game (from_new_game: the times below count from it); the clicks come every 1.5 s on
# the virtual clock, so the same screenshot times always show the same moments.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_game
use_labelled_art  # the checks below read the labelled sheets' colours
T="$GAME/trace.txt"
px() { convert "$GAME/$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
expect_px() { # screenshot x y colour what
  local got; got=$(px "$1" "$2" "$3"); [ "$got" = "$4" ] || fail "$1 ($2, $3) is $got, expected $4: $5"
}
click() { printf '%s button_down left %s %s\n%s button_up left %s %s\n' "$1" "$2" "$3" "$(($1 + 50))" "$2" "$3"; }
# The opening movie, the first four messages with their Sleep and KeyWait, the first choice (the
# town); then a click every 1.5 s, with a screenshot just before each. event_x is where the click
# that ends the event wait (the 17th) lands.
script() { # event_x
  echo "500 move 400 300"
  for t in 600 1000 2000 2500 3000 3500; do click $t 400 300; done
  echo "4000 move 400 150"
  click 4300 400 150
  echo "4600 move 400 300"
  local t=5000 n=0 x
  while [ $t -lt 32000 ]; do
    [ $n -eq 13 ] && printf '%s screenshot snow_a.png\n%s screenshot snow_b.png\n' $((t - 900)) $((t - 400))
    printf '%s screenshot s%02d.png\n' $((t - 20)) $n
    x=400; [ $n -eq 16 ] && x=$1
    click $t "$x" 300
    t=$((t + 1500)); n=$((n + 1))
  done
  # The line behind Trainer, then the close while it is shown (before the next transition).
  printf '%s screenshot s%02d.png\n' $((t - 20)) $n
  echo "$((t + 500)) close"
}
face='#E7C7A7'  # the figures' face through a full mask (the blend's shift by 8 takes one off)
run_headless "$(script 600 | from_new_game)" || fail "exit code $?"
grep -q " box " "$T" && fail "unexpected message box: $(grep " box " "$T")"

# On the hill, CgMid 0 200 with an 800-wide picture (a 400-wide figure and its mask) and Effect:
# Lira's face is centred on x 200, the background shows beside her.
expect_px s06.png 200 150 "$face" "Lira centred on 200"
expect_px s06.png 620 150 '#A06E50' "the background beside her"
# In the showcase, CgMidXY 2 450 0 puts Lira's left edge at 450 and her top at 0; Tomas
# (CgMid 3 0, then CgMidMove 3 -150) stands half off the left edge.
expect_px s12.png 650 150 "$face" "Lira moved to 450"
expect_px s12.png 30 150 "$face" "Tomas's visible half"
# CgDrawKey of draw surface 1 (ev_02) at (500, 100), then CgShow: the piece is on the screen, and
# TextOut's white text at (20, 20).
expect_px s13.png 550 150 '#428492' "the CgDrawKey piece"
white=$(convert "$GAME/s13.png" -crop 300x40+20+0 -format '%[fx:maxima.r]' info:)
[ "$white" = 1 ] || fail "no TextOut text at the top ($white)"
# EffectEnv 3 lets snow fall over the game screen while the line is read: the sky changes, with
# no trail left behind (the flakes are put back on every frame).
convert "$GAME/snow_a.png" -crop 800x440+0+0 +repage "$GAME/sky_a.png"
convert "$GAME/snow_b.png" -crop 800x440+0+0 +repage "$GAME/sky_b.png"
[ "$(compare -metric AE "$GAME/sky_a.png" "$GAME/sky_b.png" null: 2>&1)" != 0 ] || fail "no snow falls"
# CgInitRect brings back the scene of the last Effect; CgDraw shows it.
expect_px s14.png 550 150 '#A06E50' "the piece taken back"
white=$(convert "$GAME/s14.png" -crop 300x40+20+0 -format '%[fx:maxima.r]' info:)
[ "$white" != 1 ] || fail "the TextOut text stayed after CgDraw"
cp "$GAME/s17.png" "$GAME/right.png"

# The event wait: the left half is region 1, the right half region 2; each answer is its own line.
run_headless "$(script 200 | from_new_game)" || fail "exit code $?"
text_of() { convert "$GAME/$1" -crop 760x60+20+480 -format '%#' info:; }
[ "$(text_of s16.png)" = "$(text_of right.png)" ] && fail "the question and the answer look the same"
[ "$(text_of s17.png)" != "$(text_of right.png)" ] || fail "the left and right regions gave the same answer"
# Trainer behind the answer hands over to scene 10, which holds no screen: the game comes back at
# once and the script goes on to its next line.
[ "$(text_of s18.png)" != "$(text_of s17.png)" ] || fail "the script did not go on after Trainer"
expect_in_trace "$T" "t=$((32500 + NEW_GAME_AT)) startup shutdown"
echo "scene_commands: ok"
