# The demo's tour, headless, walked as a newcomer would: the logo and the warning, the title, a new
# game through its opening movie and first lines, a save at the choice (with its thumbnail), the
# town's way with its showcase of pictures, effects and an event wait, a transition of every kind,
# snow and petals, Lira blinking by the sea, the script-mode epilogue, the ending's staff roll and
# the title again; then from the title every screen of its menu in turn (load, configuration and
# its sound page, music room, CG gallery and viewer, recollection and its replay, series), each
# left with Esc. No run shows a message box or writes compile.log. With TOUR_SHOTS set to a folder,
# the screenshots of the README are copied there (scripts/screenshots.sh).
source "$(dirname "$0")/lib.sh" "$@"
use_demo_game
rm -f "$GAME"/cg/p_SaveThumb*
T="$GAME/trace.txt"
G=$NEW_GAME_AT
run() { # script lines...
  run_headless "$(printf '%s\n' "$@")"$'\n' || fail "exit code $?"
  grep " box " "$T" && fail "unexpected message box"
  [ -e "$GAME/compile.log" ] && fail "compile.log was written: $(cat "$GAME/compile.log")"
  return 0
}
scenes() { grep -oE '^t=[0-9]+ scene [0-9]+' "$T" | awk '{print $3}' | tr '\n' ' '; }
# Title buttons, right to left: new game, load, CG gallery, recollection, music room,
# configuration, sound, series, quit (40 x 210 from (357 - 43 i, 365)).
title_x() { echo $((377 - 43 * $1)); }

# --- the story ----------------------------------------------------------------------------------
# The opening movie ended by a click, the Sleep, the KeyWait and the lines before the choice.
lines=("1500 screenshot logo.png" "4500 screenshot warning.png" "6600 screenshot title.png"
  "$(press_at "$G" 377 470)")
for t in 600 1000 2000 2500 3000; do lines+=("$(press_at $((G + t)) 400 300)"); done
lines+=("$((G + 3400)) screenshot speaker.png" "$(press_at $((G + 3500)) 400 300)" "$((G + 3900)) screenshot choice.png"
  "$(key_press $((G + 4000)) 83)" "$((G + 4600)) screenshot save_empty.png" "$(press_at $((G + 4700)) 74 120)"
  "$((G + 5000)) move 74 122" "$((G + 5200)) screenshot save.png" "$(key_press $((G + 5400)) 27)"
  "$(press_at $((G + 6300)) 400 150)")
# The town's way, its showcase (the event wait takes the click on the left half), the recorded
# scenes of transitions, particles and the blinking, and the epilogue's lines, one click every
# 1.5 s (a click during a transition is taken when it ends). The last click is on the epilogue's
# last line: one more would end the staff roll at once.
for i in $(seq "${STORY_CLICKS:-48}"); do
  t=$((G + 6300 + 1500 * i))
  lines+=("$(press_at "$t" 200 125)" "$((t + 1200)) screenshot story_$i.png")
done
END=$((G + 6300 + 1500 * ${STORY_CLICKS:-48}))
# The staff roll, then a click back to the title (a second one in case the roll ended late; on
# the title it lands beside the buttons).
lines+=("$((END + 1300)) screenshot ending_start.png" "$((END + 3000)) screenshot ending.png" "$((END + 20000)) screenshot ending_roll.png"
  "$(press_at $((END + 40500)) 400 300)" "$(press_at $((END + 42500)) 400 300)" "$((END + 45000)) close")
run "${lines[@]}"
[ "$(scenes)" = "1 3 8 3 11 1 12 " ] || fail "story scenes: $(scenes)"
expect_in_trace "$T" "movie 0 plays"
# The event wait ended (its line came and went) and the ending was reached from the town.
[ "$(sed '/ scene 11$/q' "$T" | grep -c 'transition 70 effect 70')" -ge 2 ] || fail "the showcase's effects did not run"
for f in speaker choice save ending ending_roll; do [ -s "$GAME/$f.png" ] || fail "no $f.png"; done
cmp -s "$GAME/ending.png" "$GAME/ending_roll.png" && fail "the staff roll does not move"
# The ending: black at its first second, the staff roll over a background later, and the fade to
# black on the way back to the title.
px() { convert "$GAME/$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
[ "$(px ending_start.png 400 300)" = "#000000" ] || fail "the ending does not start black"
[ "$(px ending_roll.png 100 300)" != "#000000" ] || fail "no background behind the roll"
sed -n '/ scene 11$/,$p' "$T" | grep -q "transition 12 effect 12" || fail "the ending did not fade out by effect 12"
# Every kind of transition ran on the way (the plain cut and the translucent overlay included).
for e in 0 10 12 20 22 23 26 31 35 40 42 43 44 45 46 48 49 50 61 70 71 72 80 86; do
  grep -q "transition $e effect $e$" "$T" || fail "transition $e did not run"
done
# The README's message with a speaker: Tomas speaks to Lira in the epilogue, over the evening town.
cp "$GAME/story_46.png" "$GAME/speaker_scene.png"
keep="title speaker_scene choice save ending_roll"

# --- the title's screens --------------------------------------------------------------------------
# Each: its button, a screenshot once its transition is over, Esc back to the title.
at=7000
lines=()
visit() { # button name [extra lines...]
  lines+=("$(press_at "$at" "$(title_x "$1")" 470)" "$((at + 1200)) screenshot $2.png")
  shift 2
  for l in "$@"; do lines+=("$l"); done
  at=$((at + 2500 + 2000 * $#))
  lines+=("$(key_press $((at - 1000)) 27)")
}
visit 1 load
visit 5 config
# The configuration's sound tab (467,6)-(659,36).
visit 5 config_sound_from "$(press_at $((at + 1500)) 560 20)" "$((at + 2800)) screenshot config_sound.png"
visit 6 sound
visit 4 music "$(press_at $((at + 1500)) 200 206)" "$((at + 1900)) move 600 500" "$((at + 2800)) screenshot music_playing.png"
visit 2 cg_gallery "$(press_at $((at + 1500)) 130 200)" "$((at + 3000)) screenshot cg_view.png" \
  "$(key_press $((at + 3200)) 27)"
# The recollection's fifth cell (Lira blinking by the sea, reached on the way above) replayed on
# the game screen; its two lines clicked through, VideoEnd comes back to the gallery.
visit 3 memory "$(press_at $((at + 1500)) 140 334)" "$((at + 3200)) screenshot replay.png" \
  "$(press_at $((at + 4000)) 400 300)" "$(press_at $((at + 5500)) 400 300)" "$(press_at $((at + 7000)) 400 300)" \
  "$((at + 8500)) screenshot memory_back.png"
visit 7 series
lines+=("$at close")
run "${lines[@]}"
s=$(scenes)
for n in 8 7 6 4 5; do [[ " $s" == *" $n "* ]] || fail "the title did not open scene $n: $s"; done
[[ " $s" == *" 5 3 5 "* ]] || fail "the recollection did not replay a scene and come back: $s"
for f in load config config_sound sound music music_playing cg_gallery cg_view memory replay memory_back series; do
  [ -s "$GAME/$f.png" ] || fail "no $f.png"
done
cmp -s "$GAME/config.png" "$GAME/config_sound.png" && fail "the sound tab did not open"
cmp -s "$GAME/music.png" "$GAME/music_playing.png" && fail "the music room shows no playing track"
keep+=" config config_sound cg_gallery music_playing"

if [ -n "${TOUR_SHOTS:-}" ]; then
  mkdir -p "$TOUR_SHOTS"
  for f in $keep; do cp "$GAME/$f.png" "$TOUR_SHOTS/$f.png"; done
fi
echo "tour: ok"
