# The built game folder holds the demo's Shift-JIS sources beside the compiled files, so launch 3
# run there recompiles what a writer edited in place.
source "$(dirname "$0")/lib.sh" "$@"
DEMO=$(dirname "$ENGINE")
for f in rusk_sce.txt rusk_define.txt; do [ -s "$DEMO/$f" ] || fail "the game folder has no $f"; done
diff <(iconv -f CP932 -t UTF-8 "$DEMO/rusk_sce.txt" | tr -d '\r') <(tr -d '\r' < "$ROOT/demo/scenario.txt") >/dev/null ||
  fail "the game folder's rusk_sce.txt is not the demo's scenario"
rm -rf "$GAME"/{cg,voice,bgm,movie,rusk_sce.txt}
cp -r "$DEMO/." "$GAME/"
cp "$ENGINE" "$GAME/velmora"
before=$(sha1sum < "$GAME/rusk_sce.dat")
# The writer adds a line at the end; launch 3 compiles it into a new rusk_sce.dat and plays.
printf 'one more line\r\n' >> "$GAME/rusk_sce.txt"
run_headless $'300 close\n' 3 || fail "launch 3 in the game folder: exit code $?"
# Only the voice pack's entries that the screens play (not the scenario) may be reported.
if [ -f "$GAME/compile.log" ]; then
  log=$(iconv -f CP932 -t UTF-8 "$GAME/compile.log" | tr -d '\r')
  other=$(grep -v -e '^PACK\. wavファイル「[^」]*」は、スクリプト内で使用されていません。$' -e '^\*\*\* ' -e '^$' <<<"$log" || true)
  [ -z "$other" ] || fail "the edited demo compiled with messages: $log"
fi
[ "$(sha1sum < "$GAME/rusk_sce.dat")" != "$before" ] || fail "rusk_sce.dat was not compiled again"
grep -q "one more line" "$GAME/rusk_sce.dat" && fail "the compiled file holds the text in the clear"
expect_in_trace "$GAME/trace.txt" "startup loop"
echo "game_folder_compile: ok"
