# With no display and no headless script the engine says so in one sentence and ends with 1 at
# once, before it writes anything; the play command makes the same check before it builds.
source "$(dirname "$0")/lib.sh" "$@"
SENTENCE="no display: set DISPLAY or WAYLAND_DISPLAY, or run headless with VELMORA_HEADLESS; see tests/e2e/README.md"
before=$(cd "$GAME" && ls -lA --time-style=+%s | sha1sum)
set +e
(cd "$GAME" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u VELMORA_HEADLESS \
   SDL_AUDIODRIVER=dummy timeout 20 ./velmora) 2> "$GAME/err.txt"
code=$?
set -e
[ "$code" = 1 ] || { cat "$GAME/err.txt" >&2; fail "exit code $code, expected 1"; }
grep -qxF "$SENTENCE" "$GAME/err.txt" || { cat "$GAME/err.txt" >&2; fail "stderr lacks the sentence"; }
rm "$GAME/err.txt"
after=$(cd "$GAME" && ls -lA --time-style=+%s | sha1sum)
[ "$before" = "$after" ] || fail "the folder changed: $(ls -la "$GAME")"

# The play command: stubs stand in for the installer and the build tools, so a missed check shows
# as a marker file instead of a build.
mkdir -p "$GAME/stubs"
for tool in cmake apt-get sudo dpkg-query; do
  printf '#!/bin/sh\ntouch "%s/built"\nexit 1\n' "$GAME" > "$GAME/stubs/$tool"
  chmod +x "$GAME/stubs/$tool"
done
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u VELMORA_HEADLESS PATH="$GAME/stubs:$PATH" \
  timeout 20 bash "$ROOT/scripts/play.sh" 2> "$GAME/err.txt"
code=$?
set -e
[ "$code" = 1 ] || fail "play.sh exit code $code, expected 1"
[ -e "$GAME/built" ] && fail "play.sh went on to install or build"
grep -qxF "$SENTENCE" "$GAME/err.txt" || { cat "$GAME/err.txt" >&2; fail "play.sh did not give the sentence"; }
echo "no_display: ok"
