#!/usr/bin/env bash
# The platform fence: fails when a source file outside the platform folder includes a header of
# SDL, FreeType, fontconfig, FFmpeg, iconv or POSIX. Usage: check_fence.sh <source tree>
set -uo pipefail
TREE=${1:?usage: check_fence.sh <source tree>}
PATTERN='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2?/|SDL[._a-z]*\.h|ft2build\.h|freetype/|fontconfig/|libav[a-z]*/|libsw[a-z]*/|iconv\.h|unistd\.h|fcntl\.h|dirent\.h|sys/|pthread\.h|dlfcn\.h|poll\.h|termios\.h|pwd\.h|glob\.h|fnmatch\.h|langinfo\.h|spawn\.h|semaphore\.h|mqueue\.h|strings\.h)'
violations=$(find "$TREE" -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) \
  -not -path '*/platform/*' -print0 | xargs -0 -r grep -nE "$PATTERN")
if [ -n "$violations" ]; then
  echo "platform fence violated (only src/platform/ may include these headers):"
  echo "$violations"
  exit 1
fi
echo "platform fence: clean"
