# The demo's sound in time with its screens, from the captured mix: the logo is silent, the title's
# track plays while the title shows and the opening movie's sound while it plays; a voiced line's
# voice starts when the line shows. Presence and timing only, whatever the sounds are made of.
source "$(dirname "$0")/lib.sh" "$@"
use_demo_game
PROBE=${SETTINGS_PROBE:?settings_probe tool}
mix() { # name script...
  local name=$1; shift
  printf '%s\n' "$@" > "$GAME/input.txt"
  capture_mix "$name" VELMORA_TRACE_PRESENTS=1
}
# The logo and the title, then a new game whose opening movie plays to its end.
rm -f "$GAME/rusk_system.dat"
mix opening "$(printf '' | from_new_game)" "12000 close"
# A new game read to its first voiced line (clicks: the movie, into the Sleep, into the key wait,
# out of it onto the voiced line), with the voices heard and with voice group A muted (settings
# byte 42): the two runs are the same sound for sound but for the voice.
voiced_at=2500
to_voiced_line=$(for t in 200 1000 2000 $voiced_at; do click_event $t 400 300; done | from_new_game)
rm -f "$GAME/rusk_system.dat"
mix voiced "$to_voiced_line" "$((NEW_GAME_AT + voiced_at + 2500)) close"
rm -f "$GAME/rusk_system.dat"
"$PROBE" --seed "$GAME" byte 42 1 || fail "the settings could not be seeded"
mix muted "$to_voiced_line" "$((NEW_GAME_AT + voiced_at + 2500)) close"
python3 - "$GAME" "$NEW_GAME_AT" "$voiced_at" <<'PY' || fail "the sounds are not where the screens are"
import array, re, sys
game, new_game, voiced_at = sys.argv[1], int(sys.argv[2]) / 1000, int(sys.argv[3]) / 1000
def pcm(name):
    return array.array("h", open(f"{game}/{name}.wav", "rb").read()[44:])
def trace(name):  # (seconds, line) of every trace line
    out = []
    for line in open(f"{game}/{name}.trace", encoding="utf-8", errors="replace"):
        m = re.match(r"t=(\d+) (.*)", line)
        if m: out.append((int(m.group(1)) / 1000, m.group(2)))
    return out
def level(x, t0, t1):  # mean absolute sample over [t0, t1) seconds
    s = x[int(t0 * 44100) * 2:int(t1 * 44100) * 2]
    return sum(abs(v) for v in s) / max(1, len(s))
def first_sound(x, t0=0.0):  # seconds of the first sample at or after t0 that is not silence
    i = next((i for i in range(int(t0 * 44100) * 2, len(x)) if abs(x[i]) > 64), None)
    return None if i is None else (i // 2) / 44100
def first_difference(a, b):  # seconds
    n = min(len(a), len(b))
    i = next((i for i in range(n) if a[i] != b[i]), None)
    return None if i is None else (i // 2) / 44100
def when(lines, text):
    return next((t for t, l in lines if l.startswith(text)), None)

opening, lines = pcm("opening"), trace("opening")
title, game_at = when(lines, "scene 1"), when(lines, "scene 3")
movie, movie_end = when(lines, "movie 0 plays"), when(lines, "movie 0 ends")
assert None not in (title, game_at, movie, movie_end), "screens missing from the trace"
assert abs(game_at - new_game) < 0.1 and movie_end - movie > 1.0, (game_at, movie, movie_end)
# Nothing is heard before the title; its track starts once the title has faded in (about 0.3 s,
# and the music's own start waits 100 ms) and plays until the game starts.
start = first_sound(opening)
assert start is not None and title <= start < title + 0.6, ("title track starts", start, title)
for t in range(int((title + 0.6) * 4), int((game_at - 0.1) * 4)):
    assert level(opening, t / 4, t / 4 + 0.25) > 100, ("title track silent at", t / 4)
# The movie's own sound: the title track stopped, the movie plays audibly to its end.
for t in range(int((movie + 0.2) * 4), int((movie_end - 0.2) * 4)):
    assert level(opening, t / 4, t / 4 + 0.25) > 100, ("movie silent at", t / 4)

# The voiced line: the first change of the screen after its click is the line; the voice starts
# with it.
voiced, muted, vlines = pcm("voiced"), pcm("muted"), trace("voiced")
click = new_game + voiced_at
shown, last = None, None
for t, l in vlines:
    m = re.match(r"present .* crc=(\w+)", l)
    if not m: continue
    if t >= click and last is not None and m.group(1) != last:
        shown = t
        break
    last = m.group(1)
assert shown is not None and shown < click + 0.2, ("the line is not shown", shown, click)
t = first_difference(voiced, muted)
assert t is not None and shown - 0.02 <= t < shown + 0.3, ("the voice starts at", t, "the line at", shown)
assert level(voiced, t, t + 0.5) > 1.2 * level(muted, t, t + 0.5), "no voice heard over the music"
PY
echo "sound_timeline: ok"
