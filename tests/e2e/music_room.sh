# The music room from the title, headless, with the mix captured: entering stops the title music,
# a track plays looping, another track takes over after the first one's fade, stop fades it out,
# and Esc goes back to the title.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_game
T="$GAME/trace.txt"
px() { convert "$GAME/$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
# The room's button is the title's fifth from the right (x 185); track i at y 112 + 64(i - 1).
script=$(printf '%s\n' "$(press_at 7000 205 470)" "7800 screenshot room.png" "$(press_at 9000 200 206)" \
  "9400 screenshot playing.png" "9500 move 700 300" "9700 screenshot mark.png" "$(press_at 12000 200 398)" \
  "$(press_at 16000 600 60)" "19000 key_down 27" "19050 key_up 27" "19800 screenshot title.png" "20000 close")
printf '%s\n' "$script" > "$GAME/input.txt"
(cd "$GAME" && VELMORA_HEADLESS="$GAME/input.txt" VELMORA_TRACE="$T" VELMORA_SCREENSHOTS="$GAME" \
   VELMORA_AUDIO_WAV="$GAME/mix.wav" timeout 120 ./velmora) || fail "exit code $?"
grep -q " box " "$T" && fail "unexpected message box: $(grep " box " "$T")"
[ "$(grep -oE '^t=[0-9]+ scene [0-9]+' "$T" | awk '{print $3}' | tr '\n' ' ')" = "1 6 1 12 " ] || fail "scenes"
expect_in_trace "$T" "t=7000 scene 6"
# Track 2's playing mark shows once the cursor leaves it; under the cursor its hover sprite does.
[ "$(px mark.png 200 206)" != "$(px room.png 200 206)" ] || fail "no playing mark"
[ "$(px playing.png 200 206)" != "$(px mark.png 200 206)" ] || fail "no hover over the mark"
# The mix: silence once the room stops the title music, track 2 from the click at 9 s, track 5
# after the 1 s fade of the click at 12 s, silence after the stop's fade from 16 s.
python3 - "$GAME/mix.wav" <<'PY' || fail "the captured mix is not as expected"
import struct, sys
data = open(sys.argv[1], 'rb').read()
pcm = data[44:]
samples = struct.unpack('<%dh' % (len(pcm) // 2), pcm[:len(pcm) // 2 * 2])
def level(t0, t1):  # mean absolute sample between two virtual times (s), both channels
    a, b = int(t0 * 44100) * 2, int(t1 * 44100) * 2
    part = samples[a:b]
    return sum(abs(s) for s in part) / max(1, len(part))
quiet_room = level(7.6, 8.8)
track2 = level(9.3, 11.9)
track5 = level(13.5, 15.9)
quiet_end = level(17.5, 18.9)
print(quiet_room, track2, track5, quiet_end)
assert level(5.0, 6.9) > 100, 'no title music'
assert quiet_room < 5, 'the room does not stop the title music'
assert track2 > 100 and track5 > 100, 'a track does not play'
assert quiet_end < 5, 'stop does not silence the track'
PY
echo "music_room: ok"
