# The exit code tells a launcher or a script whether the game started: 1 for a start-up that
# failed, 0 for a normal end and for a compile-only launch whose compile succeeded.
source "$(dirname "$0")/lib.sh" "$@"
expect_exit() { # expected-code description script [args...]
  local want=$1 what=$2 script=$3; shift 3
  local code=0
  run_headless "$script" "$@" 2> "$GAME/err.txt" || code=$?
  [ "$code" = "$want" ] || { cat "$GAME/err.txt" >&2; fail "$what: exit code $code, expected $want"; }
}

# Launch 2 compiles and ends: 0, with the compiled files (its log only lists the start-up pictures
# the small scenario does not name).
expect_exit 0 "launch 2, clean compile" $'500 close\n' 2
[ -s "$GAME/rusk_sce.dat" ] && [ -s "$GAME/modebug.bin" ] || fail "launch 2 wrote no compiled files"

# A normal launch plays the compiled file until the window is closed: 0.
expect_exit 0 "normal close" $'300 close\n'
expect_in_trace "$GAME/trace.txt" "startup loop"

# Launch 3 with a jump to a missing label: the compiler writes its files and the log as designed,
# and the game does not start: 1.
rm -f "$GAME/rusk_sce.dat" "$GAME/modebug.bin"
printf 'Label start\r\nhello\r\nGoto nowhere\r\n' > "$GAME/rusk_sce.txt"
expect_exit 1 "launch 3, missing label" $'500 close\n' 3
[ -s "$GAME/rusk_sce.dat" ] && [ -s "$GAME/modebug.bin" ] || fail "launch 3 did not write its files"
[ -f "$GAME/compile.log" ] || fail "launch 3 wrote no compile.log"
label=$(printf '飛び先ラベル「nowhere」が発見できませんでした。' | iconv -f UTF-8 -t CP932)
grep -qF "$label" "$GAME/compile.log" || fail "compile.log lacks the missing label"
grep -q "startup loop" "$GAME/trace.txt" && fail "the game ran after a failed compile"
# The log's lines reach the terminal in UTF-8, then where the log is.
grep -qxF "飛び先ラベル「nowhere」が発見できませんでした。" "$GAME/err.txt" ||
  { cat "$GAME/err.txt" >&2; fail "the compile error did not reach stderr"; }
[ "$(tail -1 "$GAME/err.txt")" = "velmora: the compiler's report is in $GAME/compile.log" ] ||
  { cat "$GAME/err.txt" >&2; fail "stderr does not end naming compile.log"; }

# Launch 2 with no scenario text compiles nothing: 1.
rm "$GAME/rusk_sce.txt"
expect_exit 1 "launch 2 without rusk_sce.txt" $'500 close\n' 2
grep -qxF "velmora: no rusk_sce.txt in $GAME: nothing was compiled" "$GAME/err.txt" ||
  { cat "$GAME/err.txt" >&2; fail "launch 2 did not say that rusk_sce.txt is missing"; }
# Launch 3 without it plays the compiled file, and says so.
expect_exit 0 "launch 3 without rusk_sce.txt" $'300 close\n' 3
grep -qxF "velmora: no rusk_sce.txt in $GAME: the compiled rusk_sce.dat is played as it is" "$GAME/err.txt" ||
  { cat "$GAME/err.txt" >&2; fail "launch 3 did not say that rusk_sce.txt is missing"; }

# An unreadable compiled scenario in a normal launch: its box, then 1.
head -c 64 /dev/urandom > "$GAME/rusk_sce.dat"
expect_exit 1 "unreadable rusk_sce.dat" $'500 close\n'
expect_in_trace "$GAME/trace.txt" "box ["
echo "exit_codes: ok"
