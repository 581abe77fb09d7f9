# The tools say what went wrong in words, and kzx_convert's help is its usage on stdout with 0.
# A game picture whose fourth bytes are all 0 becomes an opaque RGB PNG.
source "$(dirname "$0")/lib.sh" "$@"
KZX=${KZX_CONVERT_TOOL:?kzx_convert}
ASSETS=${DEMO_ASSETS_TOOL:?make_demo_assets}
DEMO=$(dirname "$ENGINE")
T="$GAME/tools"
mkdir -p "$T"
expect_message() { # exact-stderr exit-code command...
  local want=$1 want_code=$2; shift 2
  local code=0
  "$@" >/dev/null 2>"$T/err.txt" || code=$?
  [ "$code" = "$want_code" ] || { cat "$T/err.txt" >&2; fail "$*: exit code $code, expected $want_code"; }
  [ "$(cat "$T/err.txt")" = "$want" ] || { cat "$T/err.txt" >&2; fail "$*: stderr is not: $want"; }
}

help=$("$KZX" --help) || fail "kzx_convert --help: exit code $?"
grep -q "^usage: kzx_convert to-kzx" <<<"$help" || fail "kzx_convert --help printed no usage"
grep -q "opaque RGB PNG" <<<"$help" || fail "kzx_convert --help does not tell about alpha"

echo "hello" > "$T/text.png"
expect_message "kzx_convert: cannot read $T/text.png: not a PNG file" 1 "$KZX" to-kzx "$T/text.png" "$T/out.kzx"
expect_message "kzx_convert: cannot read $T/none.png: cannot open the file" 1 "$KZX" to-kzx "$T/none.png" "$T/out.kzx"
head -c 300 "$DEMO/cg/BG001E.kzx" > "$T/cut.kzx"
expect_message "kzx_convert: cannot read $T/cut.kzx: damaged container (it ends early)" 1 "$KZX" to-png "$T/cut.kzx" "$T/out.png"
head -c 64 /dev/zero > "$T/zero.kzx"
expect_message "kzx_convert: cannot read $T/zero.kzx: not a game picture (.kzx) or BMP file" 1 "$KZX" to-png "$T/zero.kzx" "$T/out.png"
code=0
"$KZX" sideways a b 2>"$T/err.txt" || code=$?
[ "$code" = 2 ] && grep -q "^usage: kzx_convert" "$T/err.txt" || fail "bad usage: exit code $code, $(cat "$T/err.txt")"

# A game picture (fourth bytes 0) comes out opaque: PNG colour type 2; and back in, the same size.
"$KZX" to-png "$DEMO/cg/BG001E.kzx" "$T/bg.png" || fail "to-png of a game picture failed"
[ "$(od -An -tu1 -j25 -N1 "$T/bg.png" | tr -d ' ')" = 2 ] || fail "the game picture's PNG is not RGB"
"$KZX" to-kzx "$T/bg.png" "$T/bg.kzx" || fail "to-kzx of the opaque PNG failed"

expect_message "make_demo_assets: the game folder $T/nowhere does not exist" 1 "$ASSETS" --check "$T/nowhere"
# The built demo passes, its movie opened through the engine's movie service.
"$ASSETS" --check "$DEMO" > "$T/out.txt" 2>&1 || { cat "$T/out.txt" >&2; fail "the built demo fails its check"; }
grep -q "^movie opening.mpg 320x240 " "$T/out.txt" || fail "the check did not read the movie's first frame"
mkdir -p "$T/game"
cp -r "$DEMO/cg" "$DEMO/voice" "$DEMO/bgm" "$DEMO/movie" "$T/game/"
rm "$T/game/cg/p_menu.kzx" "$T/game/bgm/05.eog" "$T/game/movie/opening.mpg"
"$ASSETS" --check "$T/game" >/dev/null 2>"$T/err.txt" && fail "a check with missing files passed"
grep -qxF "make_demo_assets: picture p_menu: $T/game/cg/p_menu.kzx is missing" "$T/err.txt" ||
  { cat "$T/err.txt" >&2; fail "the missing picture was not named as missing"; }
grep -qxF "make_demo_assets: music: $T/game/bgm/05.eog is missing" "$T/err.txt" ||
  { cat "$T/err.txt" >&2; fail "the missing music was not named as missing"; }
grep -qxF "make_demo_assets: movie: $T/game/movie/opening.mpg is missing" "$T/err.txt" ||
  { cat "$T/err.txt" >&2; fail "the missing movie was not named as missing"; }
head -c 4000 /dev/urandom > "$T/game/movie/opening.mpg"
"$ASSETS" --check "$T/game" >/dev/null 2>"$T/err.txt" && fail "a check with a damaged movie passed"
grep -qxF "make_demo_assets: movie: $T/game/movie/opening.mpg does not play: not a playable movie" "$T/err.txt" ||
  { cat "$T/err.txt" >&2; fail "the damaged movie was not told"; }
echo "tool_errors: ok"
