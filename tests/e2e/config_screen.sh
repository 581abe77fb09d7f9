# The configuration screen's system page from the title, headless: each option and slider changed by
# a click is read back from "rusk_system.dat" after quitting; the text speed chosen there decides how
# much of the next message a fixed moment of its reveal shows.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_game
PROBE=${SETTINGS_PROBE:?settings_probe tool}
T="$GAME/trace.txt"
run() {
  run_headless "$(printf '%s\n' "$@")"$'\n' || fail "exit code $?"
  grep -q " box " "$T" && fail "unexpected message box: $(grep " box " "$T")"
  return 0
}
byte() { "$PROBE" "$GAME/rusk_system.dat" byte "$1"; }
quit=("$(key_press 20000 27)" "$(key_press 20500 37)" "$(key_press 21000 13)")

# C opens the system page; full screen, effects off, skip unread on, skip goes on after a choice,
# text speed 100, auto wait 25, window opacity 100, the third face of the list; Esc; quit.
run "$(key_press 6600 67)" "7500 screenshot page.png" "$(press_at 8000 139 155)" "$(press_at 8500 290 213)" \
  "$(press_at 9000 139 299)" "$(press_at 9500 290 357)" "$(press_at 10000 563 150)" "$(press_at 10500 563 190)" \
  "$(press_at 11000 201 420)" "$(press_at 11500 450 366)" "11800 screenshot changed.png" "$(key_press 12500 27)" "${quit[@]}"
[ "$(grep -oE '^t=[0-9]+ scene [0-9]+' "$T" | awk '{print $3}' | tr '\n' ' ')" = "1 7 1 12 " ] || fail "scenes"
expect_file_size "$GAME/rusk_system.dat" 59320
[ "$(byte 32)$(byte 33)$(byte 34)$(byte 35)" = 1211 ] || fail "option bytes $(byte 32) $(byte 33) $(byte 34) $(byte 35)"
[ "$(byte 140)" = 100 ] || fail "text speed $(byte 140)"
[ "$(byte 144)" = 25 ] || fail "auto wait $(byte 144)"
[ "$(byte 168)" = 100 ] || fail "window opacity $(byte 168)"
# The face: not the default "ＭＳ ゴシック" any more (its sixth byte is 0x83).
[ "$(byte 58697)" != 131 ] || fail "the chosen face was not stored"
cmp -s "$GAME/page.png" "$GAME/changed.png" && fail "the page does not show the changes"

# The text speed on the next message: 200 ms a glyph shows two glyphs 450 ms into the reveal, 1 ms
# the whole line.
# The window's own picture shows behind the text, so the brightness is measured against a part of
# the same line's row that no glyph reaches.
reveal() { # slider x -> the brightness of the message's second half at that moment, less the empty row's
  rm -f "$GAME/rusk_system.dat"
  run "$(key_press 6600 67)" "$(press_at 8000 "$1" 150)" "$(key_press 8500 27)" "$(press_at 9500 377 470)" \
    "$(press_at 10100 400 300)" "10550 screenshot reveal.png" "11000 close"
  local text empty
  text=$(convert "$GAME/reveal.png" -crop 160x30+120+480 -colorspace gray -format '%[fx:mean*1000]' info: | cut -d. -f1)
  empty=$(convert "$GAME/reveal.png" -crop 160x30+600+480 -colorspace gray -format '%[fx:mean*1000]' info: | cut -d. -f1)
  echo $((text - empty))
}
slow=$(reveal 435)
fast=$(reveal 690)
[ "$slow" -lt 5 ] || fail "the slow reveal shows the whole line ($slow)"
[ "$fast" -gt "$slow" ] || fail "the fast reveal shows no more than the slow one ($fast, $slow)"
echo "config_screen: ok"
