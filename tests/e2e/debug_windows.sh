# The debug windows of the developer launches, used as a developer would: launch 6 opens the FLAG
# WINDOW and the running-scenario display; a flag is clicked, a value typed and SET; a flag number
# outside the table is refused with a message; a system flag set by hand reaches the settings file
# with the save at shutdown and is shown again in the next run. Launch 5 opens only the display,
# launch 1 only the FLAG WINDOW, a normal launch neither.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_sources
run_headless $'100 close\n' 2 || fail "compile exit code $?"
[ -f "$GAME/rusk_sce.dat" ] && [ -f "$GAME/modebug.bin" ] || fail "the compile wrote no scenario or line map"

# The events come after the logo's first transition (10 to 710 ms), which takes one message a frame.
# Client pixels of the FLAG WINDOW: cells are 18 pixels apart from y 11 (local) and 233 (global), the
# first column at x 51; the edit row of each half 20 pixels high at y 196 and 418.
script=$(cat <<'EOF'
900 dialog_fields 101 flags_start.txt
1000 dialog_click 101 61 74
1010 dialog_type 101 42
1020 dialog_click 101 360 206
1100 dialog_click 101 61 92
1110 dialog_click 101 228 206
1120 dialog_key 101 35
1130 dialog_key 101 8
1140 dialog_key 101 8
1150 dialog_type 101 f900
1160 dialog_click 101 360 206
1200 dialog_click 101 630 206
1210 dialog_click 101 61 332
1220 dialog_type 101 1234
1230 dialog_click 101 360 429
1300 dialog_fields 101 flags_end.txt
1310 dialog_fields 106 scenario.txt
1320 dialog_screenshot 101 flag_window.png
1330 dialog_screenshot 106 scenario_window.png
1400 close
EOF
)
run_headless "$script"$'\n' 6 || fail "launch 6 exit code $?"
T="$GAME/trace.txt"
expect_in_trace "$T" "dialog 101 open FLAG WINDOW 712x446"
expect_in_trace "$T" "dialog 101 size 712x223"
expect_in_trace "$T" "dialog 101 shown"
expect_in_trace "$T" "dialog 106 open 実行中のシナリオ表示"
expect_in_trace "$T" "dialog 106 shown"
expect_in_trace "$T" "t=1200 dialog 101 size 712x446"
field() { # file id -> the line of that control
  grep -P "^$2\t" "$GAME/$1" || fail "$1 has no control $2: $(cat "$GAME/$1")"
}
expect_field() { # file id text
  local line; line=$(field "$1" "$2")
  [ "${line##*$'\t'}" = "$3" ] || fail "$1: control $2 shows '${line##*$'\t'}', expected '$3'"
}
expect_field flags_start.txt 1007 f3
expect_field flags_start.txt 1008 0
expect_field flags_start.txt 1103 g0
# f3 was set to 42; the pair closed after SET.
expect_field flags_end.txt 1008 42
# "f900" was refused: the message says so, nothing was written, the pair stays open for a correction.
expect_in_trace "$T" 'box [FLAG WINDOW] No flag "f900"'
expect_field flags_end.txt 1206 f900
field flags_end.txt 1207 | grep -qP "\tshown\t" || fail "the refused pair was closed"
expect_field flags_end.txt 1010 0
# g5 was set to 1234 in the global half.
expect_field flags_end.txt 1114 1234
field flags_end.txt 1209 | grep -qP "\thidden\t" || fail "the global pair stayed open after SET"
# The running-scenario display has its 26 line fields and the mark.
[ "$(grep -cP '^12(1[1-9]|2[0-9]|3[0-6])\ttext\t' "$GAME/scenario.txt")" = 26 ] || fail "not 26 line fields"
grep -qP '^-1\ttext\tshown\t-\t＊$' "$GAME/scenario.txt" || fail "no mark in the display"
for png in flag_window scenario_window; do
  [ "$(head -c 4 "$GAME/$png.png" | tail -c 3)" = "PNG" ] || fail "no picture $png.png"
done

# The settings file took the system flag at shutdown: the next run shows it; local flags start at 0.
run_headless $'100 dialog_fields 101 flags_again.txt\n200 close\n' 6 || fail "second launch 6 exit $?"
expect_field flags_again.txt 1114 1234
expect_field flags_again.txt 1008 0

run_headless $'100 close\n' 5 || fail "launch 5 exit code $?"
expect_in_trace "$T" "dialog 106 open"
grep -q "dialog 101" "$T" && fail "launch 5 opened the FLAG WINDOW"
run_headless $'100 close\n' 1 || fail "launch 1 exit code $?"
expect_in_trace "$T" "dialog 101 open"
grep -q "dialog 106" "$T" && fail "launch 1 opened the running-scenario display"
run_headless $'100 dialog_click 101 61 74\n200 close\n' || fail "normal launch exit code $?"
grep -q "dialog 10[16] open" "$T" && fail "a normal launch opened a debug window"
expect_in_trace "$T" "dialog_click 101 FAILED: no such dialog"
echo "debug_windows: ok"
