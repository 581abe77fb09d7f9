# The headless backend's own errors: each names its cause on stderr, alone, and the run stops
# there (exit 1); an output that cannot be written is told and makes the exit code nonzero; the
# screenshot folder is made when missing; the sound file is written even when no sound played.
source "$(dirname "$0")/lib.sh" "$@"
# Runs the engine headless with the given script file; stderr goes to $GAME/err.txt.
run_script() { # script-path [env assignments...]
  local script=$1; shift
  (cd "$GAME" && env VELMORA_HEADLESS="$script" "$@" timeout 60 ./velmora 3) 2> "$GAME/err.txt"
}
expect_error() { # exact-stderr-line script-path [env...]
  local want=$1; shift
  local code=0
  run_script "$@" || code=$?
  [ "$code" = 1 ] || { cat "$GAME/err.txt" >&2; fail "exit code $code, expected 1 for: $want"; }
  [ "$(cat "$GAME/err.txt")" = "$want" ] || { cat "$GAME/err.txt" >&2; fail "stderr is not: $want"; }
}

expect_error "headless: cannot read the input script $GAME/none.txt" "$GAME/none.txt"

bad_line() { # line-text expected-reason
  printf '100 move 10 10\n%s\n' "$1" > "$GAME/bad.txt"
  expect_error "headless: $GAME/bad.txt line 2: $2: \"$1\"" "$GAME/bad.txt"
}
bad_line "200 jump 3" 'unknown event "jump" (the events are key_down, key_up, button_down, button_up, wheel, move, focus, close, screenshot, dialog_click, dialog_key, dialog_type, dialog_close, dialog_fields, dialog_screenshot)'
bad_line "50 close" "times must not go back: 50 comes after 100"
bad_line "200 key_down RETURN" 'a key is given by its Windows virtual-key code (a number: 13 for Return, 27 or 0x1B for Escape, 32 for Space), not by a name such as "RETURN"'
bad_line "200 button_down centre 1 2" 'the button is left, right or middle, not "centre"'
bad_line "200 move 10" "move takes <x> <y> [left]"
bad_line "soon close" 'the time "soon" is no number of milliseconds'
bad_line "200 wheel 120 x 3" '"x" is no number'

# A screenshot that cannot be written: told on stderr, the run goes on to its end, exit 1. (After
# the logo's first transition, 10 to 710 ms, which holds a close until it has played.)
printf '1000 screenshot /proc/no/such/shot.png\n1100 screenshot fine.png\n1200 close\n' > "$GAME/shots.txt"
code=0
run_script "$GAME/shots.txt" VELMORA_SCREENSHOTS="$GAME/made/here" VELMORA_TRACE="$GAME/trace.txt" || code=$?
[ "$code" = 1 ] || { cat "$GAME/err.txt" >&2; fail "unwritable screenshot: exit code $code, expected 1"; }
grep -qxF "headless: cannot write the screenshot /proc/no/such/shot.png" "$GAME/err.txt" ||
  { cat "$GAME/err.txt" >&2; fail "the failed screenshot was not told"; }
# The missing screenshot folder was made, and the later screenshot is in it.
[ -s "$GAME/made/here/fine.png" ] || fail "the screenshot folder was not made"
expect_in_trace "$GAME/trace.txt" "t=1200 startup shutdown"

# The sound file comes even when the game opened no sound: a WAV header, 44.1 kHz stereo 16-bit.
printf '200 close\n' > "$GAME/close.txt"
run_script "$GAME/close.txt" VELMORA_AUDIO_WAV="$GAME/out.wav" || fail "sound file run: exit code $?"
[ -f "$GAME/out.wav" ] || fail "no sound file"
[ "$(head -c 4 "$GAME/out.wav")" = RIFF ] || fail "the sound file is no RIFF file"
[ "$(dd if="$GAME/out.wav" bs=1 skip=8 count=4 2>/dev/null)" = WAVE ] || fail "the sound file is no WAVE"
[ "$(od -An -tu4 -j24 -N4 "$GAME/out.wav" | tr -d ' ')" = 44100 ] || fail "the sound file's rate is not 44100"
echo "headless_errors: ok"
