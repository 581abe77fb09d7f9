# A fresh folder with the demo game's sources: launch 3 compiles the define file and the scenario, the program runs until the scripted close, shuts
# down in order and writes the settings file; a second run loads the compiled files (launch 0).
# The closes come after the logo's first transition (10 to 710 ms), which holds a close until it has played.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_sources
run_headless $'1000 close\n' 3 || fail "exit code $?"
expect_file_size "$GAME/rusk_system.dat" 59320
[ -s "$GAME/rusk_sce.dat" ] || fail "rusk_sce.dat was not written"
[ -s "$GAME/modebug.bin" ] || fail "modebug.bin was not written"
[ -s "$GAME/rusk_define.dat" ] || fail "rusk_define.dat was not written"
# The compile reads the voice pack: its entries that only the screens play are reported as not
# used by the scenario, and nothing else is reported.
[ -f "$GAME/compile.log" ] || fail "no compile.log: the voice pack's unused entries were not listed"
log=$(iconv -f CP932 -t UTF-8 "$GAME/compile.log" | tr -d '\r')
other=$(grep -v -e '^PACK\. wavファイル「[^」]*」は、スクリプト内で使用されていません。$' -e '^\*\*\* ' -e '^$' <<<"$log" || true)
[ -z "$other" ] || fail "the demo sources compiled with messages: $log"
unused=$(grep -o '「[^」]*」' <<<"$log" | tr -d '「」' | sort | tr '\n' ' ')
[ "$unused" = "mx_bgv_k mx_bgv_s mx_lse mx_lse_h mx_se mx_wbgv w123456a w123456b " ] || fail "unused entries: $unused"
T="$GAME/trace.txt"
expect_in_trace "$T" "window VELMORA"
order=$(grep -oE '(startup|shutdown) [a-z_]*' "$T" | sed 's/^startup //; s/^shutdown /-/' | tr '\n' ' ')
expected="init display_mode display voice_pack save_file settings center define scenario parts font loop shutdown -settings -scenario -application -display_mode"
[ "$order" = "$expected " ] || fail "order: $order"
expect_in_trace "$T" "t=1000 startup shutdown"
grep -q "box" "$T" && fail "unexpected message box: $(grep box "$T")"
# The second run plays the compiled files without compiling.
rm "$GAME/rusk_sce.txt" "$GAME/rusk_define.txt"
before=$(sha1sum "$GAME/rusk_sce.dat")
run_headless $'1000 close\n' || fail "second run exit code $?"
expect_in_trace "$GAME/trace.txt" "t=1000 startup shutdown"
[ "$(sha1sum "$GAME/rusk_sce.dat")" = "$before" ] || fail "the compiled scenario changed"
echo "startup_shutdown: ok"
