# The CG gallery, the recollection gallery and the series screen on the demo, headless, walked
# from the title as a player would. A first run plays the demo's opening up to its recollection
# (VideoStart 0 records scene 0 in the settings file); the settings are then seeded through the
# engine's own save with three seen CGs (0, 5 and 12 of the demo's 14), and with music 3 and the
# background BG005 for the recorded scene. Title buttons (40 x 210 from y 365): the CG gallery at x
# 271, the recollection at 228, the series at 56.
source "$(dirname "$0")/lib.sh" "$@"
PROBE=${SETTINGS_PROBE:?settings_probe tool}
use_demo_game
T="$GAME/trace.txt"

# The colour of one screenshot pixel as #RRGGBB.
px() { convert "$GAME/$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
same() { [ "$(px "$1" "$2" "$3")" = "$(px "$4" "$5" "$6")" ]; }
# Two whole screenshots are equal pixel for pixel.
equal() { [ "$(compare -metric AE "$GAME/$1" "$GAME/$2" null: 2>&1)" = 0 ]; }
# The same for the top 800 x 500 (above the buttons of a series page).
equal_top() {
  convert "$GAME/$1" -crop 800x500+0+0 +repage "$GAME/top1.png"
  convert "$GAME/$2" -crop 800x500+0+0 +repage "$GAME/top2.png"
  equal top1.png top2.png
}
click() { # time x y
  printf '%s move %s %s\n%s button_down left %s %s\n%s button_up left %s %s\n' \
    "$(($1 - 100))" "$2" "$3" "$1" "$2" "$3" "$(($1 + 50))" "$2" "$3"
}
key() { printf '%s key_down %s\n%s key_up %s\n' "$1" "$2" "$(($1 + 50))" "$2"; }
run() { # script lines...
  run_headless "$(printf '%s\n' "$@")"$'\n' || fail "exit code $?"
  grep -q " box " "$T" && fail "unexpected message box: $(grep " box " "$T")"
  return 0
}
TITLE=7900

# The opening: a new game, its movie ended with a click, records recollection 0 as soon as the
# script reaches it.
run "$(click $TITLE 377 470)" "$(click 8600 400 300)" "9500 close"
[ "$("$PROBE" "$GAME/rusk_system.dat" byte 8276)" = 1 ] || fail "recollection 0 was not recorded"
# The opening's background BG005 is CG 6: showing it marked it seen; the seed takes that back.
"$PROBE" --seed "$GAME" i32 5876 1 i32 5900 0 i32 5896 1 i32 5924 1 byte 2576 3 \
  byte 576 66 byte 577 71 byte 578 48 byte 579 48 byte 580 53 byte 581 0 || fail "the settings could not be seeded"

# CG gallery: page 1 with cells 0 and 5 seen, page 2 with cell 0 (CG 12) seen, PageDown wrapping
# back to page 1 (14 CGs: two pages, CG 13 unseen); the viewer from cell 0, Right to CG 5, Right to CG 12, Right
# back to CG 0, Left to CG 12, Esc to the page of CG 12.
run "$(click $TITLE 291 470)" "9000 screenshot cg_page1.png" "9100 move 130 200" "9200 screenshot cg_hover0.png" \
  "$(key 9300 34)" "9500 screenshot cg_page2.png" "$(key 9900 34)" "10100 screenshot cg_page1b.png" \
  "$(click 10300 130 200)" "11500 screenshot cg_view0.png" "$(key 11600 39)" "13000 screenshot cg_view5.png" \
  "$(key 13100 39)" "14500 screenshot cg_view12.png" "$(key 14600 39)" "16000 screenshot cg_view0b.png" \
  "$(key 16100 37)" "17500 screenshot cg_view12b.png" "$(key 17600 27)" "18800 screenshot cg_back.png" \
  "$(key 19000 27)" "20000 screenshot cg_title.png" "20100 close"
grep -q "scene 4" "$T" || fail "the title did not open the CG gallery"
# A seen cell shows its thumbnail, a locked one the locked cell, an empty one the page behind.
same cg_page1.png 140 200 cg_page1.png 140 470 && fail "cell 0 (seen) looks like cell 8 (locked)"
same cg_page1.png 140 470 cg_page1.png 314 470 || fail "locked cells 8 and 9 differ"
same cg_page2.png 488 200 cg_page2.png 488 470 || fail "page 2: empty cells 2 and 10 differ"
same cg_page2.png 314 200 cg_page1.png 314 200 || fail "page 2: cell 1 (CG 13, unseen) is not locked like cell 1 of page 1"
same cg_page2.png 140 200 cg_page2.png 314 200 && fail "page 2: cell 0 (CG 12) is empty"
same cg_hover0.png 140 200 cg_page1b.png 140 200 || fail "PageDown from page 2 did not wrap to page 1"
same cg_page1.png 140 200 cg_hover0.png 140 200 && fail "hovering cell 0 changed nothing"
equal cg_view0.png cg_view5.png && fail "the viewer did not step from CG 0 to CG 5"
equal cg_view0.png cg_view0b.png || fail "the viewer did not wrap back to CG 0"
equal cg_view12.png cg_view12b.png || fail "Left from CG 0 did not go to CG 12"
same cg_back.png 314 200 cg_page2.png 314 200 && ! same cg_back.png 59 200 cg_back.png 233 200 || fail "Esc did not come back to the page of CG 12"
[ "$(grep -c 'transition 10 ' "$T")" = 1 ] || fail "the way back from the viewer is not transition 10"
grep "scene 1$" "$T" | tail -1 | grep -q "t=1900" || fail "Esc on the page did not return to the title"

# Recollection: cell 0 reached, cells 1 to 4 offered but locked (five memory texts), cell 5 empty; a click replays scene 0 on
# the game screen; three clicks reach the VideoEnd behind its key wait, which comes back here.
export VELMORA_AUDIO_WAV="$GAME/mix.wav"
run "$(click $TITLE 248 470)" "9000 screenshot me_page.png" "9100 move 130 200" "9300 screenshot me_hover.png" \
  "$(click 9500 130 200)" "10500 screenshot me_replay.png" "$(click 11000 400 300)" "$(click 12000 400 300)" \
  "$(click 13000 400 300)" "14500 screenshot me_back.png" "$(key 15000 27)" "16000 close"
grep -q "scene 5" "$T" || fail "the title did not open the recollection gallery"
same me_page.png 140 200 me_page.png 314 200 && fail "reached cell 0 looks like locked cell 1"
same me_page.png 314 200 me_page.png 314 334 && fail "locked cell 1 looks like empty cell 5"
same me_page.png 314 200 me_page.png 140 334 || fail "cell 4 (the fifth memory text) is not offered like cell 1"
same me_page.png 60 480 me_hover.png 60 480 && fail "hovering cell 0 shows no caption"
awk '/scene 3/ { s = 1 } s && /scene 5/ { found = 1 } END { exit !found }' "$T" ||
  fail "the replay did not start or VideoEnd did not come back: $(grep scene "$T" | tr '\n' ' ')"
same me_page.png 140 200 me_back.png 140 200 || fail "after the replay the gallery is not shown again"
# The replay stands on its recorded background, not on the gallery's page.
"${KZX_CONVERT_TOOL:?kzx_convert tool}" to-png "$GAME/cg/BG005.kzx" "$GAME/bg005.png" >/dev/null ||
  fail "BG005 could not be read back"
for p in "400 100" "100 300" "700 400"; do
  # shellcheck disable=SC2086
  same me_replay.png $p bg005.png $p || fail "the replay does not show its recorded background at $p"
done
unset VELMORA_AUDIO_WAV
# The mix, in 100 ms windows: silent in the gallery before the replay (the title's music stopped
# on entry), sounding during the replay (its recorded music 3), silent again once VideoEnd has
# brought the gallery back, until Esc at 15 s starts the title's music.
python3 - "$GAME/mix.wav" <<'PY' || fail "the sound around the replay is not as expected"
import struct, sys
pcm = open(sys.argv[1], 'rb').read()[44:]
def loud(t0, t1):
    a = pcm[int(t0 * 44100) * 4:int(t1 * 44100) * 4]
    return max(abs(v) for v in struct.unpack('<%dh' % (len(a) // 2), a))
assert loud(8.5, 9.4) == 0, 'sound in the gallery before the replay'
assert loud(10.0, 12.9) > 0, 'no sound during the replay'
assert loud(14.0, 14.9) == 0, 'sound after the replay came back to the gallery'
PY

# Series: hover row 3, open row 1, its detail page 2, the web button, Esc to the top page, Esc to
# the title.
run "$(click $TITLE 76 470)" "9000 screenshot se_top.png" "9100 move 510 230" "9300 screenshot se_row3.png" \
  "$(click 9500 510 130)" "10500 screenshot se_title1.png" "$(click 10700 586 556)" "11800 screenshot se_detail2.png" \
  "$(click 12000 708 556)" "12500 screenshot se_web.png" "$(key 12700 27)" "13800 screenshot se_back.png" \
  "$(key 14000 27)" "14500 close"
grep -q "scene 9" "$T" || fail "the title did not open the series screen"
same se_top.png 300 230 se_row3.png 300 230 && fail "hovering row 3 changed nothing"
equal_top se_top.png se_title1.png && fail "row 1 did not open its page"
equal_top se_title1.png se_detail2.png && fail "button 8 did not show detail page 2"
equal_top se_detail2.png se_web.png || fail "the web button changed the page"
[ "$(grep -c 'open_url https://www.velmora.example/series/' "$T")" = 1 ] || fail "the web page was not asked for once"
equal se_top.png se_back.png || fail "Esc on a detail page did not go back to the top page"
grep "scene 1$" "$T" | tail -1 | grep -q "t=14" || fail "Esc on the top page did not return to the title"
echo "galleries: ok"
