# The define file through the real start-up: launch 4 compiles it and ends before the scenario;
# launch 3 compiles both and plays; a later launch plays on a define file that is garbage as if
# there were none.
source "$(dirname "$0")/lib.sh" "$@"
printf 'FCGNS title_bg\r\nSystemMessage 7 "x@gy"\r\nAlias seen g3\r\n' > "$GAME/rusk_define.txt"
T="$GAME/trace.txt"

run_headless $'500 close\n' 4 || fail "launch 4 exit code $?"
[ -s "$GAME/rusk_define.dat" ] || fail "rusk_define.dat was not written"
[ -e "$GAME/rusk_sce.dat" ] && fail "launch 4 went on to the scenario"
expect_in_trace "$T" "startup define"
grep -q "startup scenario" "$T" && fail "launch 4 loaded the scenario"

rm "$GAME/rusk_define.dat"
run_headless $'500 close\n' 3 || fail "launch 3 exit code $?"
[ -s "$GAME/rusk_define.dat" ] || fail "launch 3 wrote no rusk_define.dat"
[ -s "$GAME/rusk_sce.dat" ] || fail "launch 3 wrote no rusk_sce.dat"
expect_in_trace "$T" "startup loop"
grep -q "box" "$T" && fail "unexpected message box: $(grep box "$T")"

rm "$GAME/rusk_define.txt"
head -c 300 /dev/urandom > "$GAME/rusk_define.dat"
run_headless $'1000 close\n' || fail "garbage define exit code $?"
expect_in_trace "$T" "t=1000 startup shutdown"
grep -q "box" "$T" && fail "unexpected message box: $(grep box "$T")"
echo "define_file: ok"
