# The compiling launch shows the compiler's progress line at the top left of the black screen:
# dark text on white cells, nothing elsewhere.
source "$(dirname "$0")/lib.sh" "$@"
command -v convert >/dev/null || { echo "progress_line: skipped (no ImageMagick)"; exit 0; }
use_demo_sources
# The game screen starts playing right after the compile; the demo's opening movie would cover the
# line at once.
sed -i '/^Movie /d' "$GAME/rusk_sce.txt"
run_headless $'10 screenshot progress.png\n300 close\n' 3 || fail "exit code $?"
[ -s "$GAME/progress.png" ] || fail "no screenshot"
# Mean brightness: the cells of "処理済みの行：" are mostly white, the rest of the screen black.
cells=$(convert "$GAME/progress.png" -crop 112x16+0+0 -format '%[fx:mean]' info:)
rest=$(convert "$GAME/progress.png" -crop 800x580+0+20 -format '%[fx:mean]' info:)
awk -v c="$cells" 'BEGIN { exit !(c > 0.6 && c < 0.95) }' || fail "the progress cells are not text on white ($cells)"
awk -v r="$rest" 'BEGIN { exit !(r == 0) }' || fail "the screen below the line is not black ($rest)"
echo "progress_line: ok"
