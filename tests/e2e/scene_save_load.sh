# A scene saved on the save screen and loaded from the title comes back as it was: the demo's hill
# (its background and Lira, composed by Effect) is saved in slot 0 while its line is shown; a
# second run loads slot 0 from the title, and the scene above the message window is the same, pixel
# for pixel. Headless; the game starts from the title's new game (from_new_game), a click every
# 1.5 s.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_game
use_labelled_art  # the checks below read the labelled sheets' colours
T="$GAME/trace.txt"
click() { printf '%s button_down left %s %s\n%s button_up left %s %s\n' "$1" "$2" "$3" "$(($1 + 50))" "$2" "$3"; }
save_run() {
  echo "500 move 400 300"
  for t in 600 1000 2000 2500 3000 3500; do click $t 400 300; done
  echo "4000 move 400 150"
  click 4300 400 150  # the town
  echo "4600 move 400 300"
  local t=5000 n=0
  while [ $n -le 6 ]; do
    printf '%s screenshot s%02d.png\n' $((t - 20)) $n
    [ $n -lt 6 ] && click $t 400 300
    t=$((t + 1500)); n=$((n + 1))
  done
  # On the hill's second line: the save page (S), slot 0, back to the game (Esc).
  printf '%s key_down 83\n%s key_up 83\n' $t $((t + 50))
  echo "$((t + 1000)) move 74 120"
  click $((t + 1100)) 74 120
  printf '%s key_down 27\n%s key_up 27\n' $((t + 1800)) $((t + 1850))
  echo "$((t + 3000)) close"
}
run_headless "$(save_run | from_new_game)" || fail "exit code $?"
grep -q " box " "$T" && fail "unexpected message box: $(grep " box " "$T")"
expect_file_size "$GAME/rusk_save.sav" 3136020
# The title's load page (L), slot 0.
run_headless $'6600 key_down 76\n6650 key_up 76\n7400 move 74 120\n7500 button_down left 74 120\n7550 button_up left 74 120\n9000 screenshot loaded.png\n9500 close\n' ||
  fail "exit code $?"
grep -q " box " "$T" && fail "unexpected message box on the load: $(grep " box " "$T")"
convert "$GAME/s06.png" -crop 800x444+0+0 +repage "$GAME/before.png"
convert "$GAME/loaded.png" -crop 800x444+0+0 +repage "$GAME/after.png"
face=$(convert "$GAME/after.png" -crop 1x1+200+150 -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}')
[ "$face" = '#E7C7A7' ] || fail "the loaded scene does not show Lira at 200 ($face)"
diff=$(compare -metric AE "$GAME/before.png" "$GAME/after.png" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "the loaded scene differs from the saved one in $diff pixels"
echo "scene_save_load: ok"
