#!/usr/bin/env bash
# Makes the README's screenshots again: builds the debug preset (the demo game included), walks the
# demo's tour headless (tests/e2e/tour.sh) and copies its screenshots into docs/screenshots/.
#   scripts/screenshots.sh [<folder>]   (default: docs/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screenshots}
cmake --preset debug >/dev/null
cmake --build --preset debug -j 8 >/dev/null
mkdir -p "$out"
out=$(cd "$out" && pwd)
engine=$root/build/debug/game/velmora
[ -x "$engine" ] || { echo "screenshots: no demo game at $engine" >&2; exit 1; }
ASAN_OPTIONS=detect_leaks=0 TOUR_SHOTS=$out bash "$root/tests/e2e/tour.sh" "$engine" "$root"
# Small files: half size with an 8-bit palette, where ImageMagick is there to make them.
if command -v convert >/dev/null; then
  for f in "$out"/*.png; do convert "$f" -resize 50% -colors 200 -strip -define png:exclude-chunks=date,time PNG8:"$f"; done
fi
ls -l "$out"
