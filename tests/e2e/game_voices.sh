# The game screen's voice replays, heard in the captured mix of the headless demo. Three runs read
# to message 3, whose voice plays when it is shown and is over after two seconds (spoken or tones);
# then one run does
# nothing more, one presses R (the voice of the message on screen again), one opens the backlog and
# clicks the voice icon of its lowest row (the same message). The runs are the same sound for sound
# until the replay, and the replay adds the voice from then on.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_game
# The opening movie, into the Sleep, into the key wait, out of it, message 3.
to_message_3=$(for t in 200 1000 2000 2500 3000; do click_event $t 400 300; done)
mix() { # name script...
  local name=$1; shift
  rm -f "$GAME/rusk_system.dat"
  printf '%s\n' "$@" | from_new_game > "$GAME/input.txt"
  capture_mix "$name"
}
mix quiet "$to_message_3" "7000 close"
mix key_r "$to_message_3" "$(key_event 6000 82)" "7000 close"
mix backlog "$to_message_3" "$(key_event 6000 38)" "6200 move 168 408" "$(click_event 6400 168 408)" "7000 close"
python3 - "$GAME" "$NEW_GAME_AT" <<'PY' || fail "the replayed voices are not in the mix as expected"
import array, sys
def pcm(name):
    return open(f"{sys.argv[1]}/{name}.wav", "rb").read()[44:]
def first_difference(a, b):  # seconds
    n = min(len(a), len(b))
    i = next((i for i in range(0, n, 4) if a[i:i + 4] != b[i:i + 4]), None)
    return None if i is None else i / 176400
def added(x, base, t0, t1):  # mean absolute sample of what x adds to base over [t0, t1) seconds
    a = array.array("h", x[int(t0 * 44100) * 4:int(t1 * 44100) * 4])
    b = array.array("h", base[int(t0 * 44100) * 4:int(t1 * 44100) * 4])
    return sum(abs(u - v) for u, v in zip(a, b)) / max(1, len(a))
quiet, key_r, backlog = pcm("quiet"), pcm("key_r"), pcm("backlog")
start = int(sys.argv[2]) / 1000  # the times below count from the title's new game
for name, mix, at in (("R", key_r, start + 6.0), ("backlog icon", backlog, start + 6.4)):
    t = first_difference(quiet, mix)
    assert t is not None and at <= t < at + 0.1, (name, t)
    assert added(mix, quiet, at, at + 0.5) > 300, (name, "no voice heard")
PY
echo "game_voices: ok"
