# The demo's sounds as a player hears them, in the captured mix of the headless demo, through both
# of the sound readers' decoders: the hill after the town's lines, where the music fades and the
# wind (ambient channel 1, a pack entry of Ogg Vorbis behind the "QBV" tag) and the birds
# (channel 3, RIFF WAVE) go on under the bell while the line waits for a click; and the second
# voice before the choice (also tagged Ogg). Runs with ambient groups or voice A muted in the
# settings tell each sound apart; the runs are the same until the first sound a mute silences.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_game
PROBE=${SETTINGS_PROBE:?settings_probe tool}
# The opening movie, the first lines, the choice's first plate (the town), its three lines (the
# third, with a click-wait mark, takes two clicks) up to the hill's, then no click for 8 s.
story=$(for t in 600 1000 2000 2500 3000 3500; do press_at $t 400 300; done; press_at 4500 400 150
  for t in 6000 7500 9000 10500; do press_at $t 400 300; done; echo "19000 close")
mix() { # name [byte offset value]...
  local name=$1; shift
  rm -f "$GAME/rusk_system.dat"
  if (($#)); then "$PROBE" --seed "$GAME" "$@" || fail "$name: cannot seed the settings"; fi
  printf '%s\n' "$story" | from_new_game > "$GAME/input.txt"
  capture_mix "$name"
}
# Mutes: voice A at 42, ambient groups 1 and 3 at 67 and 69.
mix all
mix wind byte 69 1
mix birds byte 67 1
mix none byte 42 1 byte 67 1 byte 69 1
python3 - "$GAME" "$NEW_GAME_AT" <<'PY' || fail "the demo's sounds are not in the mix as expected"
import array, sys
g, start = sys.argv[1], int(sys.argv[2]) / 1000
def pcm(name):
    return array.array("h", open(f"{g}/{name}.wav", "rb").read()[44:])
def level(s, t0, t1):  # mean absolute sample over [t0, t1) seconds after the new game
    part = s[int((start + t0) * 44100) * 2:int((start + t1) * 44100) * 2]
    return sum(abs(v) for v in part) / max(1, len(part))
runs = {n: pcm(n) for n in ("all", "wind", "birds", "none")}
# The hill from about 10.6 s: the music's 1 s fade, the bell's 2.2 s, then the ambient loops alone.
hill = {n: level(s, 14.0, 18.5) for n, s in runs.items()}
print("hill", hill)
assert hill["none"] < 5, "something but the ambient loops plays on the hill"
assert hill["wind"] > 100, "the wind (tagged Ogg) is not heard"
assert hill["birds"] > 20, "the birds (RIFF WAVE) are not heard"
assert hill["all"] > hill["wind"] and hill["all"] > hill["birds"], "the two loops do not add up"
# Both loops run their whole length and start again: the wind's level holds over two periods.
w1, w2 = level(runs["wind"], 14.0, 16.0), level(runs["wind"], 16.0, 18.0)
assert 0.5 < w1 / w2 < 2, ("the wind does not loop evenly", w1, w2)
# The voice of the second line (tagged Ogg), from the click at 3 s until the choice at 3.5 s: what
# the run with voice A differs from the run with it muted by.
a, b = runs["birds"], runs["none"]
i0, i1 = int((start + 3.1) * 44100) * 2, int((start + 3.5) * 44100) * 2
voice = sum(abs(a[i] - b[i]) for i in range(i0, i1)) / (i1 - i0)
print("voice", voice)
assert voice > 300, "the second line's voice is not heard"
PY
echo "demo_sounds: ok"
