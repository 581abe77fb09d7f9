# The demo game's generated assets as built: every picture loads back through the engine's codec
# at its size, the voice pack holds the voices, sound effects and ambient loops, each read back
# by the engine's decoders (RIFF WAVE, or Ogg Vorbis behind the "QBV" tag), the music tracks are Ogg Vorbis, the movie is an MPEG program stream of MPEG-1 video
# and MP2 sound; and the generator, run again in a fresh folder, writes the same bytes.
source "$(dirname "$0")/lib.sh" "$@"
TOOL=${DEMO_ASSETS_TOOL:?make_demo_assets}
DEMO=$(dirname "$ENGINE")
[ -f "$DEMO/voice/rusk_wave.pck" ] || fail "the demo game's assets were not built beside the engine"
out=$("$TOOL" --check "$DEMO") || fail "check failed: $out"
for want in "picture p_menu 800x1020" "picture p_message 800x1078" "picture p_MsgBox20 500x560" \
            "picture p_select 586x280" "picture plogo 800x600" "picture BG001E 800x600" \
            "picture p_load 832x1812" "picture p_cg 800x1177" "picture p_metn04 640x480" \
            "picture ch_lira_a 800x640" "voice w001001a.eog" "voice se_bell.eog" "voice mx_se.eog" \
            "voice w123456b.eog" "voice w001002a.eog" "voice amb_wind.eog" "voice amb_fount.eog" "music 00.eog" "music 05.eog" "music 07.eog" "music 99.eog"; do
  grep -qF "$want" <<<"$out" || fail "check lacks: $want"
done
# One sound effect lies loose in the voice folder instead of the pack; the voices do not.
head -c 4 "$DEMO/voice/se_step.wav" | grep -q RIFF || fail "voice/se_step.wav is not RIFF WAVE"
grep -qF "voice se_step.eog" <<<"$out" && fail "se_step is in the pack as well"
for v in w001001a w001002a w001003b se_bell; do
  [ -e "$DEMO/voice/$v.wav" ] && fail "voice/$v.wav lies loose beside the pack"
done
[ -f "$DEMO/movie/opening.mpg" ] || fail "the demo has no opening movie"
[ "$(head -c 4 "$DEMO/movie/opening.mpg" | od -An -tx1 | tr -d ' \n')" = "000001ba" ] \
  || fail "movie/opening.mpg is not an MPEG program stream"
streams=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$DEMO/movie/opening.mpg" | sort | tr '\n' ' ')
[ "$streams" = "mp2 mpeg1video " ] || fail "movie/opening.mpg holds: $streams"
# A damaged picture is reported, not passed.
BAD="$GAME/bad"
mkdir -p "$BAD"
cp -r "$DEMO/cg" "$DEMO/voice" "$DEMO/bgm" "$BAD/"
head -c 100 "$DEMO/cg/p_menu.kzx" > "$BAD/cg/p_menu.kzx"
"$TOOL" --check "$BAD" >/dev/null 2>"$GAME/err.txt" && fail "a truncated picture passed the check"
grep -q "p_menu" "$GAME/err.txt" || fail "the truncated picture was not named: $(cat "$GAME/err.txt")"
# Generated again from the voices the build spoke (in its stage folder), byte for byte the same.
STAGE=$(dirname "$DEMO")/demo-stage
[ -d "$STAGE/spoken" ] || fail "the demo build left no spoken voices folder"
cp -r "$STAGE/spoken" "$GAME/"
"$TOOL" "$GAME" || fail "generation in a fresh folder failed"
for d in cg voice bgm; do
  diff -r "$DEMO/$d" "$GAME/$d" >/dev/null || fail "$d differs from the built game's"
done
# Without spoken voices (no espeak-ng, or the build's DEMO_TONES) every voice is its tones: the
# first voice's three notes of 120, 120 and 200 ms; a spoken one is longer.
TONES="$GAME/tones"
mkdir -p "$TONES/cg" "$TONES/voice" "$TONES/bgm"
cp -r "$DEMO/movie" "$TONES/"
"$TOOL" "$TONES" || fail "generation with tones failed"
tones=$("$TOOL" --check "$TONES") || fail "check of the tones failed: $tones"
grep -qF "voice w001001a.eog 19448 wave 440 ms" <<<"$tones" || fail "the tone voice is not as made: $(grep w001001a <<<"$tones")"
if [ -s "$STAGE/spoken/w001001a.wav" ]; then
  ms=$(grep -F "voice w001001a.eog" <<<"$out" | awk '{print $5}')
  ((ms > 1000)) || fail "the spoken voice w001001a lasts $ms ms"
fi
echo "demo_assets: ok"
