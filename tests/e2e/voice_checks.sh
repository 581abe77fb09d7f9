# The compiler's sound checks against the demo's voice pack at compile level 3 (launch 2): a voice
# found in the pack (its name in other capitals too) and a sound effect that lies only loose in the
# voice folder pass; a voice that is nowhere is reported with its line; the pack's entries that the
# scenario does not use are listed as unused, the used ones are not.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_sources
printf '%s\r\n' 'CompileLevel 3' 'Label start' 'w001001aリラ「はい」' 'W001002Aリラ「ええ」' \
  'w009009aリラ「ない」' 'SoundEffectPlay se_step' 'Goto start' | iconv -f UTF-8 -t CP932 > "$GAME/rusk_sce.txt"
run_headless '' 2 || fail "exit code $?"
[ -f "$GAME/compile.log" ] || fail "no compile.log written"
log=$(iconv -f CP932 -t UTF-8 "$GAME/compile.log" | tr -d '\r')
missing=$(grep 'は存在しません' <<<"$log" || true)
[ "$(wc -l <<<"$missing")" = 1 ] || fail "expected one missing sound, got: $missing"
grep -q 'wavファイル「w009009a」は存在しません' <<<"$missing" || fail "the missing voice is not reported: $log"
for used in w001001a w001002a se_step; do
  grep -q "「$used」" <<<"$log" && fail "$used was reported: $log"
done
for unused in w001003b se_bell mx_se w123456b; do
  grep -q "^PACK\. wavファイル「$unused」は、スクリプト内で使用されていません。" <<<"$log" \
    || fail "the unused pack entry $unused is not listed: $log"
done
echo "voice_checks: ok"
