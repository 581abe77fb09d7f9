# The game screen on the demo, headless, from the title's new game (from_new_game: the times below
# count from it). What the demo's first lines hold: a 2-second opening movie that waits for a key, message 0,
# a 500 ms Sleep, message 1, a KeyWait,
# messages 2 and 3, then a choice of two (case 1 sets system flag 10 and shows message 4; case 2
# sets system flag 7, shows message 7 and goes back to the title). Each message's read mark lands in the settings file when the interpreter
# shows it, which is how the runs below see how far the game screen let the script go.
source "$(dirname "$0")/lib.sh" "$@"
PROBE=${SETTINGS_PROBE:?settings_probe tool}
use_demo_game
T="$GAME/trace.txt"

fresh() { rm -f "$GAME/rusk_system.dat" "$GAME/rusk_save.sav"; }
# The colour of one screenshot pixel as #RRGGBB.
px() { convert "$GAME/$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
# The read marks of messages 0.. as one word, e.g. 1100.
reads() { # count
  local args=() i; for ((i = 0; i < $1; i++)); do args+=(message_read "$i"); done
  "$PROBE" "$GAME/rusk_system.dat" "${args[@]}" | tr -d '\n'
}
expect_reads() { # count expected what
  local got; got=$(reads "$1"); [ "$got" = "$2" ] || fail "$3: read marks $got, expected $2"
}
run() { # script lines...
  run_headless "$(printf '%s\n' "$@" | from_new_game)"$'\n' || fail "exit code $?"
  grep -q " box " "$T" && fail "unexpected message box: $(grep " box " "$T")"
  return 0
}
# The menu's two plates, 56 high from y 121 and 291, with nothing between them: at x 610 a plate
# differs from the opening's background picture BG005, which the screen shows there otherwise.
"${KZX_CONVERT_TOOL:?kzx_convert tool}" to-png "$GAME/cg/BG005.kzx" "$GAME/scene.png" || fail "BG005 unreadable"
convert "$GAME/scene.png" -alpha off "$GAME/scene.png"
same_as_scene() { [ "$(px "$1" 610 "$2")" = "$(px scene.png 610 "$2")" ]; }
expect_menu() { # screenshot
  for y in 150 320; do same_as_scene "$1" $y && fail "$1: no plate at y $y"; done
  same_as_scene "$1" 240 || fail "$1: something between the plates"
}
expect_no_menu() { same_as_scene "$1" 150 || fail "$1: a plate before the menu opened"; }
# The opening movie's wait, which the script sets before the game screen's first step, holds message
# 0 back until the movie ends by itself, or until the first code.
fresh; run "1500 close"
expect_reads 1 0 "while the opening movie plays"
fresh; run "2600 close"
expect_reads 1 1 "after the opening movie"
fresh; run "$(key_event 500 32)" "900 close"
expect_reads 1 1 "after a key during the opening movie"
# Every later run ends the movie with a click first (stopping it takes the movie layer about 150 ms).
movie="$(click_event 200 400 300)"

# Message 0 (14 glyphs) appears glyph by glyph at the settings' 20 ms per glyph, and a click
# completes it at once. The ink is measured on the text lines below the buttons, every 20 ms.
ink() { convert "$GAME/$1" -crop 770x100+20+478 -format '%[fx:mean]' info:; }
shots=(); for t in $(seq 260 20 900); do shots+=("$t screenshot r$t.png"); done
fresh; run "$movie" "${shots[@]}" "1000 close"
inks=$(for t in $(seq 260 20 900); do echo "$t $(ink r$t.png)"; done)
python3 - "$inks" <<'PY' || fail "the reveal is not glyph by glyph at 20 ms per glyph: $inks"
import sys
rows = [(int(t), float(m)) for t, m in (l.split() for l in sys.argv[1].splitlines())]
full = rows[-1][1]
first = next(t for t, m in rows if m > rows[0][1])  # the first sample is before the message
done = next(t for t, m in rows if m == full)
inks = [m for _, m in rows]
assert all(a <= b for a, b in zip(inks, inks[1:])), 'the ink shrinks'
assert len(set(inks)) >= 12, 'too few steps'
assert 13 * 20 - 20 <= done - first <= 13 * 20 + 40, (first, done)
PY
e=$(ink r900.png)
# Text speed 1 in the settings: the whole message at once.
fresh; "$PROBE" --seed "$GAME" i32 140 1; run "$movie" "400 screenshot s1.png" "500 close"
[ "$(ink s1.png)" = "$e" ] || fail "text speed 1 did not show message 0 whole ($(ink s1.png), whole $e)"

# A right click hides the window; the next click only shows it again.
rclick() { printf '%s button_down right 400 300\n%s button_up right 400 300\n' "$1" "$(($1 + 50))"; }
fresh; run "$movie" "$(rclick 1000)" "1300 screenshot h1.png" "$(click_event 1500 400 300)" "1800 screenshot h2.png" \
  "2000 close"
[ "$(ink h2.png)" = "$e" ] || fail "the click did not show the window again with its message"
# Hidden, the window's area shows the scene behind it instead of the message (brighter or darker,
# as the scene is).
[ "$(ink h1.png)" != "$e" ] || fail "the right click did not hide the window"
expect_reads 2 10 "the click that shows the window"

# Clicks from message 0 to the open menu: into the Sleep, into the KeyWait, out of it, and over
# messages 2 and 3.
to_menu=("$movie" "$(click_event 1000 400 300)" "$(click_event 2000 400 300)" "$(click_event 2500 400 300)"
  "$(click_event 3000 400 300)" "$(click_event 3500 400 300)")

# The timed Sleep: a click on message 0 runs the script into the 500 ms wait; message 1 comes at its
# deadline and not before, and a click during the wait is not taken.
fresh; run "$movie" "$(click_event 1000 400 300)" "$(click_event 1200 400 300)" "1490 close"
expect_reads 3 100 "before the Sleep's deadline"
fresh; run "$movie" "$(click_event 1000 400 300)" "$(click_event 1200 400 300)" "1520 close"
expect_reads 3 110 "after the Sleep's deadline"

# The KeyWait after message 1 takes one code of its own before message 2.
fresh; run "$movie" "$(click_event 1000 400 300)" "$(click_event 2000 400 300)" "2400 close"
expect_reads 3 110 "in the key wait"
fresh; run "$movie" "$(click_event 1000 400 300)" "$(key_event 2000 13)" "$(click_event 2500 400 300)" "2900 close"
expect_reads 3 111 "after the key wait"

# The menu opens after the fourth message, its hovered plate is lit, and a click on the first
# plate takes case 1.
fresh; run "100 move 400 300" "${to_menu[0]}" "900 screenshot start.png" "${to_menu[@]:1:4}" \
  "3400 screenshot before.png" "${to_menu[5]}" "3800 move 400 240" "3900 screenshot menu.png" "4000 move 400 320" \
  "4300 screenshot hover.png" "4400 move 400 150" "$(click_event 4600 400 150)" "5000 close"
expect_no_menu start.png
expect_no_menu before.png
expect_menu menu.png
[ "$(px hover.png 600 320)" != "$(px menu.png 600 320)" ] || fail "the hovered plate is not lit"
[ "$(px hover.png 600 150)" = "$(px menu.png 600 150)" ] || fail "a plate not hovered changed"
[ "$("$PROBE" "$GAME/rusk_system.dat" system_flag 10)" = 1 ] || fail "the click did not take case 1"
expect_reads 8 11111000 "after case 1"
cp "$GAME/rusk_system.dat" "$GAME/read_to_case1.dat"

# Message 6 (case 1) holds a click-wait mark: the reveal stops behind the glyph after it until a
# click, which resumes the reveal instead of advancing.
fresh; run "${to_menu[@]}" "4400 move 400 150" "$(click_event 4600 400 150)" "$(click_event 5000 400 300)" \
  "$(click_event 5400 400 300)" "5800 screenshot p1.png" "6200 screenshot p2.png" "$(click_event 6300 400 300)" \
  "6800 screenshot p3.png" "7000 close"
[ "$(ink p1.png)" = "$(ink p2.png)" ] || fail "the reveal did not stop at the click-wait mark"
awk -v a="$(ink p2.png)" -v b="$(ink p3.png)" 'BEGIN { exit !(a < b) }' || fail "the click did not resume the reveal"
expect_reads 8 11111110 "the click at the mark"

# The keyboard: Down twice from no selection reaches the second choice, Enter takes case 2, which
# sets system flag 7 (written at once) and, after its message, goes back to the title.
fresh; run "${to_menu[@]}" "3800 move 400 240" "$(key_event 4000 40)" "$(key_event 4200 40)" "$(key_event 4400 13)" \
  "4800 close"
[ "$("$PROBE" "$GAME/rusk_system.dat" system_flag 10)" = 0 ] || fail "the keyboard took case 1"
[ "$("$PROBE" "$GAME/rusk_system.dat" system_flag 7)" = 1 ] || fail "case 2 did not set system flag 7"
expect_reads 8 11110001 "after case 2"
fresh; run "${to_menu[@]}" "$(click_event 4400 400 320)" "$(click_event 5500 400 300)" "8000 close"
[ "$(grep -oE ' scene [0-9]+$' "$T" | awk '{print $2}' | tr '\n' ' ')" = "1 3 1 12 " ] || fail "case 2 did not go back to the title"

# Ctrl skips one message per press (the Sleep and the KeyWait still wait).
fresh; run "$movie" "$(key_event 1000 17)" "$(key_event 1600 17)" "$(key_event 2000 17)" "$(key_event 2500 17)" "$(key_event 3000 17)" \
  "3400 screenshot ctrl.png" "3500 close"
expect_menu ctrl.png

# Skip (P) stops at an unread message: on a fresh run it goes no further than one run of the
# script; over messages read before it runs up to the key wait, and a second P up to the menu.
skip=("$movie" "$(key_event 1000 80)" "$(click_event 1800 400 300)" "$(key_event 2500 80)" "3200 screenshot skip.png" "3300 close")
fresh; run "${skip[@]}"
expect_no_menu skip.png
cp "$GAME/read_to_case1.dat" "$GAME/rusk_system.dat"; run "${skip[@]}"
expect_menu skip.png
# With the settings' skip-unread option the same keys skip the unread messages too.
fresh; "$PROBE" --seed "$GAME" byte 34 1; run "${skip[@]}"
expect_menu skip.png

# Auto mode: message 0 waits the settings' 50 x 40 ms once complete, then the Sleep's 500 ms; the
# Sleep of 0 ms behind it is over before it begins, and Auto, which looks only at the deadline,
# takes it as a wait of its own: message 1 comes one more auto wait later.
fresh; run "$movie" "$(key_event 1000 65)" "5490 close"
expect_reads 2 10 "auto before its deadline"
fresh; run "$movie" "$(key_event 1000 65)" "5520 close"
expect_reads 2 11 "auto after its deadline"

# The backlog view over four messages: Up opens it, a second Up scrolls one entry older, a third
# changes nothing (the oldest entries are on screen), Right closes it onto the reading screen.
rows() { convert "$GAME/$1" -crop 700x400+40+100 -format '%[fx:mean]' info:; }
fresh; run "${to_menu[@]:0:5}" "3300 screenshot read.png" "$(key_event 3400 38)" "3800 screenshot b1.png" \
  "$(key_event 3900 38)" "4300 screenshot b2.png" "$(key_event 4400 38)" "4800 screenshot b3.png" "$(key_event 4900 39)" \
  "5400 screenshot b4.png" "5500 close"
[ "$(px b1.png 400 560)" != "$(px read.png 400 560)" ] || fail "the backlog view did not open"
[ "$(rows b1.png)" != "$(rows b2.png)" ] || fail "the backlog did not scroll older"
[ "$(rows b2.png)" = "$(rows b3.png)" ] || fail "the backlog scrolled past its oldest entries"
[ "$(ink b4.png)" = "$(ink read.png)" ] && [ "$(px b4.png 400 300)" = "$(px read.png 400 300)" ] \
  || fail "closing the backlog did not bring the reading screen back"

# F and W switch to full screen and back while reading; the settings file keeps the last choice.
fresh; run "$movie" "$(key_event 1000 70)" "1500 close"
[ "$("$PROBE" "$GAME/rusk_system.dat" byte 32)" = 1 ] || fail "F did not switch to full screen"
run "$movie" "$(key_event 1000 87)" "1500 close"
[ "$("$PROBE" "$GAME/rusk_system.dat" byte 32)" = 0 ] || fail "W did not switch back to the window"

# The quit box dims the screen; "no" keeps the game running, "yes" ends it before the script does.
fresh; run "${to_menu[@]}" "3900 screenshot menu.png" "$(key_event 4000 27)" "4300 screenshot quit.png" \
  "$(key_event 4400 39)" "$(key_event 4600 39)" "$(key_event 4800 13)" "5100 close"
[ "$(px quit.png 600 150)" != "$(px menu.png 600 150)" ] || fail "the quit box does not dim the menu"
# When the program ended: the ms of its shutdown line.
ended_at() { sed -n 's/^t=\([0-9]*\) startup shutdown$/\1/p' "$T"; }
[ "$(ended_at)" -ge $((NEW_GAME_AT + 5100)) ] || fail "the quit box's no ended the program at $(ended_at)"
fresh; run "$movie" "$(key_event 1000 27)" "$(key_event 1200 37)" "$(key_event 1400 13)" "3000 close"
[ "$(ended_at)" -lt $((NEW_GAME_AT + 3000)) ] || fail "the quit box's yes did not end the program"
echo "game_screen: ok"
