# The demo played through its screens, headless, as a player would: the logo and the warning picture,
# the title, a new game read up to its choice, a save into the first slot (with its thumbnail), the
# second choice (system flag 7, its line, back to the title) and quit with its box. A second run
# loads the save from the title and takes the first choice. A damaged save file at start-up shows empty
# slots, is kept aside, and a new save does not destroy it.
source "$(dirname "$0")/lib.sh" "$@"
SETTINGS=${SETTINGS_PROBE:?settings_probe tool}
SAVES=${SAVE_PROBE:?save_probe tool}
KZX=${KZX_CONVERT_TOOL:?kzx_convert tool}
use_demo_game
rm -f "$GAME"/cg/p_SaveThumb*
T="$GAME/trace.txt"
G=$NEW_GAME_AT

px() { convert "$GAME/$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
# The opening's background picture BG005; a plate of the choice menu (the two at y 121 and 291,
# 56 high) differs from it at x 610.
"$KZX" to-png "$GAME/cg/BG005.kzx" "$GAME/scene.png" || fail "BG005 unreadable"
convert "$GAME/scene.png" -alpha off "$GAME/scene.png"
same_as_scene() { [ "$(px "$1" 610 "$2")" = "$(px scene.png 610 "$2")" ]; }
run() { # script lines...
  run_headless "$(printf '%s\n' "$@")"$'\n' || fail "exit code $?"
}
# The scene switches of the last run, in order, as one line.
scenes() { grep -oE '^t=[0-9]+ scene [0-9]+' "$T" | awk '{print $3}' | tr '\n' ' '; }
# From the start of a game to its choice menu: the opening movie ended by a click, the Sleep, the
# KeyWait and the messages before the choice.
to_menu() { for t in 600 1000 2000 2500 3000 3500; do press_at $((G + t)) 400 300; done; }

# --- run 1 ------------------------------------------------------------------------------------
lines=("1500 screenshot logo.png" "4500 screenshot warning.png" "6600 screenshot title.png"
  "$(press_at "$G" 377 470)" "$(to_menu)" "$((G + 3900)) screenshot menu.png"
  "$(key_press $((G + 4000)) 83)" "$((G + 4600)) screenshot save_page.png" "$(press_at $((G + 4700)) 74 120)"
  "$((G + 5000)) move 74 122" "$((G + 5200)) screenshot saved.png" "$(key_press $((G + 5400)) 27)"
  "$(press_at $((G + 6300)) 400 320)")
END=$((G + 7800))  # the click on the second way's line leads back to the title
lines+=("$(press_at "$END" 400 300)" "$((END + 2000)) screenshot title_again.png"
  "$(key_press $((END + 2500)) 27)" "$((END + 2900)) screenshot quit_box.png" "$(key_press $((END + 3000)) 37)"
  "$(key_press $((END + 3500)) 13)")
run "${lines[@]}"
grep " box " "$T" && fail "unexpected message box"
# The logo and the warning picture, each by transition 21, 6 s in all (the transitions within).
[ "$(sed -n '1,/ scene 1$/p' "$T" | grep -c 'transition 21 effect 21')" = 2 ] || fail "not two logo transitions"
expect_in_trace "$T" "t=6020 scene 1"
[ "$(scenes)" = "1 3 8 3 1 12 " ] || fail "scenes: $(scenes)"
expect_in_trace "$T" "transition 0 effect 0"   # the page shown again after the save
cmp -s "$GAME/logo.png" "$GAME/warning.png" && fail "the warning picture is the logo"
[ "$(px logo.png 400 300)" = "#000000" ] && fail "no logo"
# The game shows its own scene behind the menu, not the title's picture.
[ "$(px menu.png 750 150)" = "$(px scene.png 750 150)" ] || fail "the opening's scene is not behind the menu"
for y in 150 320; do same_as_scene menu.png $y && fail "menu.png: no plate at y $y"; done
# The save file, read back through the engine's classes.
expect_file_size "$GAME/rusk_save.sav" 3136020
[ "$("$SAVES" "$GAME/rusk_save.sav" in_use 0 in_use 1 | tr '\n' ' ')" = "1 0 " ] || fail "slot 0 not the only save"
[ "$("$SAVES" "$GAME/rusk_save.sav" stamp 0)" = 202604011200 ] || fail "stamp $("$SAVES" "$GAME/rusk_save.sav" stamp 0)"
comment=$("$SAVES" "$GAME/rusk_save.sav" comment 0 | iconv -f CP932 -t UTF-8)
# Saved while the choice is offered: the comment says so.
[ "$comment" = "選択肢です。" ] || fail "comment: $comment"
# Its thumbnail: 640x480, the game screen of that moment (the menu's plates in it).
"$KZX" to-png "$GAME/cg/p_SaveThumb00.kzx" "$GAME/thumb.png" || fail "no thumbnail"
[ "$(identify -format '%wx%h' "$GAME/thumb.png")" = 640x480 ] || fail "thumbnail size"
convert "$GAME/thumb.png" -alpha off "$GAME/thumb_rgb.png"
[ "$(px thumb_rgb.png 488 120)" != "$(px thumb_rgb.png 600 120)" ] || fail "the thumbnail shows no plate"
# The saved row shows its date; pointing at it shows the thumbnail at (147, 98).
[ "$(px saved.png 20 120)" != "$(px save_page.png 20 120)" ] || fail "the saved row shows no date"
[ "$(px saved.png 147 188)" = "$(px thumb_rgb.png 0 90)" ] || fail "the thumbnail is not shown"
# Back on the title: its picture again.
[ "$(px title_again.png 600 300)" = "$(px title.png 600 300)" ] || fail "the second way did not end on the title"
# Quit through the title's box: the settings file is written.
expect_file_size "$GAME/rusk_system.dat" 59320
# Read marks: the four messages before the choice and the second choice's line (7), not the first's (4).
[ "$("$SETTINGS" "$GAME/rusk_system.dat" message_read 0 message_read 3 message_read 4 message_read 7 | tr -d '\n')" = 1101 ] ||
  fail "read marks not as read"
[ "$("$SETTINGS" "$GAME/rusk_system.dat" system_flag 10)" = 0 ] || fail "the second choice set the town's flag"
[ "$("$SETTINGS" "$GAME/rusk_system.dat" system_flag 7)" = 1 ] || fail "the second choice did not set system flag 7"

# --- run 2: the save loaded from the title, then the first choice -------------------------------
run "$(key_press 6600 76)" "7300 screenshot load_page.png" "$(press_at 7500 74 120)" "8200 screenshot loaded.png" \
  "$(press_at 8600 400 150)" "9400 screenshot town.png" "9600 close"
grep " box " "$T" && fail "unexpected message box in run 2"
[ "$(scenes)" = "1 8 3 12 " ] || fail "run 2 scenes: $(scenes)"
for y in 150 320; do same_as_scene loaded.png $y && fail "loaded.png: the choice is not offered again"; done
[ "$("$SETTINGS" "$GAME/rusk_system.dat" system_flag 10)" = 1 ] || fail "the loaded game did not take the first choice"
# From the title there is no save tab: its button stays unlit under the cursor.
run "$(key_press 6600 76)" "7300 move 579 21" "7600 screenshot no_tab.png" "7700 close"
[ "$(px no_tab.png 579 21)" = "$(px load_page.png 579 21)" ] || fail "the load page has a save tab"

# --- a damaged save file ------------------------------------------------------------------------
head -c 5000 /dev/urandom > "$GAME/rusk_save.sav"
cp "$GAME/rusk_save.sav" "$GAME/damaged.sav"
run "$(key_press 6600 76)" "7300 screenshot empty.png" "7600 close"
expect_in_trace "$T" " box "
[ "$(px empty.png 20 120)" = "$(px save_page.png 20 120)" ] || fail "a damaged file shows a save"
cmp -s "$GAME/damaged.sav" "$GAME/rusk_save.sav.bad" || fail "the damaged file was not kept"
run "$(press_at "$G" 377 470)" "$(to_menu)" "$(key_press $((G + 4000)) 83)" "$(press_at $((G + 4700)) 74 170)" "$((G + 5200)) close"
cmp -s "$GAME/damaged.sav" "$GAME/rusk_save.sav.bad" || fail "the new save destroyed the damaged file"
[ "$("$SAVES" "$GAME/rusk_save.sav" in_use 1 in_use 0 | tr '\n' ' ')" = "1 0 " ] || fail "the new save is not in slot 1"
echo "title_save_load: ok"
