# The demo game on the headless backend with its mix captured: the silent track starts at
# start-up on the virtual clock, its stream timer feeds the window queue, and the captured WAV is
# 44.1 kHz stereo 16-bit, as long as the run, and silent.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_game
[ -f "$GAME/bgm/00.eog" ] || fail "the demo has no silent track"
# The game screen plays the scenario from start-up on; a scenario of two plain messages keeps the
# demo's opening movie and music out of the mix.
printf 'Label start\r\nhello\r\nworld\r\nGoto start\r\n' > "$GAME/rusk_sce.txt"
printf '3000 close\n' > "$GAME/input.txt"
(cd "$GAME" && VELMORA_HEADLESS="$GAME/input.txt" VELMORA_TRACE="$GAME/trace.txt" \
   VELMORA_AUDIO_WAV="$GAME/mix.wav" timeout 120 ./velmora 3) || fail "exit code $?"
[ -f "$GAME/mix.wav" ] || fail "no mix was written"
python3 - "$GAME/mix.wav" <<'PY' || fail "the captured mix is not as expected"
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:4] == b'RIFF' and data[8:16] == b'WAVEfmt ', 'not a RIFF WAVE'
tag, ch, rate, avg, align, bits = struct.unpack('<HHIIHH', data[20:36])
assert (tag, ch, rate, bits) == (1, 2, 44100, 16), (tag, ch, rate, bits)
pcm = data[44:]
seconds = len(pcm) / 176400
assert 2.0 < seconds < 3.5, seconds
assert not any(pcm), 'the silent track is not silent'
PY
grep -q "box" "$GAME/trace.txt" && fail "unexpected message box: $(grep box "$GAME/trace.txt")"
echo "audio_capture: ok"
