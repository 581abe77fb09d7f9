# The configuration screen's sound page from the title (V), headless, with the mix captured: V
# stops the title music; the effects test plays looping at its group's level; a lower level on the
# effects slider is heard lower; storing the user preset copies the current group into it.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_game
PROBE=${SETTINGS_PROBE:?settings_probe tool}
T="$GAME/trace.txt"
# The effects test at (227, 295); the effects slider's track from x 101 at y 312; store at (641, 500).
printf '%s\n' "$(key_press 6600 86)" "7900 screenshot sound.png" "$(press_at 8000 227 295)" "8300 screenshot test_on.png" \
  "$(press_at 10000 126 320)" "$(press_at 12000 641 500)" "$(key_press 13000 27)" "$(key_press 14000 27)" "$(key_press 14500 37)" \
  "$(key_press 15000 13)" > "$GAME/input.txt"
(cd "$GAME" && VELMORA_HEADLESS="$GAME/input.txt" VELMORA_TRACE="$T" VELMORA_SCREENSHOTS="$GAME" \
   VELMORA_AUDIO_WAV="$GAME/mix.wav" timeout 120 ./velmora) || fail "exit code $?"
grep -q " box " "$T" && fail "unexpected message box: $(grep " box " "$T")"
[ "$(grep -oE '^t=[0-9]+ scene [0-9]+' "$T" | awk '{print $3}' | tr '\n' ' ')" = "1 7 1 12 " ] || fail "scenes"
cmp -s "$GAME/sound.png" "$GAME/test_on.png" && fail "the test's mark is not shown"
byte() { "$PROBE" "$GAME/rusk_system.dat" byte "$1"; }
[ "$(byte 45)" = 9 ] || fail "effects level $(byte 45)"  # (126 - 101) / 256 x 100, truncated
for o in $(seq 37 57) $(seq 67 77); do
  [ "$(byte $o)" = "$(byte $((o + 50)))" ] || fail "user preset byte $((o + 50)) is not byte $o"
done
python3 - "$GAME/mix.wav" <<'PY' || fail "the captured mix is not as expected"
import struct, sys
pcm = open(sys.argv[1], 'rb').read()[44:]
s = struct.unpack('<%dh' % (len(pcm) // 2), pcm[:len(pcm) // 2 * 2])
def level(t0, t1):
    p = s[int(t0 * 44100) * 2:int(t1 * 44100) * 2]
    return sum(abs(x) for x in p) / max(1, len(p))
silent, loud, low = level(7.0, 7.9), level(8.3, 9.9), level(10.3, 11.9)
print(silent, loud, low)
assert silent < 5, 'the title music plays on the sound page'
assert loud > 100, 'the effects test is not heard'
assert 0 < low < loud / 4, 'the lower level is not heard lower'
PY
echo "config_sound: ok"
