#!/usr/bin/env bash
# The platform fence: fails when a source file outside the platform folder includes a header of
# SDL, FreeType, fontconfig, FFmpeg, iconv or POSIX, or calls a C or C++ library function that
# reaches the operating system behind the platform layer's back. Usage: check_fence.sh <source tree>
set -uo pipefail
TREE=${1:?usage: check_fence.sh <source tree>}
PATTERN='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2?/|SDL[._a-z]*\.h|ft2build\.h|freetype/|fontconfig/|libav[a-z]*/|libsw[a-z]*/|iconv\.h|unistd\.h|fcntl\.h|dirent\.h|sys/|pthread\.h|dlfcn\.h|poll\.h|termios\.h|pwd\.h|glob\.h|fnmatch\.h|langinfo\.h|spawn\.h|semaphore\.h|mqueue\.h|strings\.h)'
files() {
  find "$TREE" -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) \
    -not -path '*/platform/*' -print0
}
status=0
violations=$(files | xargs -0 -r grep -nE "$PATTERN")
if [ -n "$violations" ]; then
  echo "platform fence violated (only src/platform/ may include these headers):"
  echo "$violations"
  status=1
fi

# Calls, each with what to use instead. A line is "extended regex<TAB>replacement".
CALLS=$(cat <<'LIST'
(std::|[^_a-zA-Z0-9.>:])(fopen|freopen|fclose|fread|fwrite|fseek|ftell|fflush|fgets|fputs|tmpfile|tmpnam)[[:space:]]*\(	use DiskFile or MemoryFile in core/file.h (or the files of platform/file.h)
(std::|[^_a-zA-Z0-9.>:])(remove|rename)[[:space:]]*\([^)]*\"	use the file operations of platform/file.h
(std::|[^_a-zA-Z0-9.>:])(getenv|setenv|putenv|unsetenv)[[:space:]]*\(	read the environment in platform/ and hand the value to the engine
(std::|[^_a-zA-Z0-9.>:])(system|popen|exit|quick_exit|_Exit)[[:space:]]*\(	use plat::exit_process in platform/system.h (and plat::open_url for a web page)
(std::|[^_a-zA-Z0-9.>:])(rand|srand)[[:space:]]*\(	use plat::random_next and plat::random_seed in platform/system.h
std::(thread|jthread|async)\b	use the periodic timer of platform/timer.h; threads live in platform/
^[[:space:]]*#[[:space:]]*include[[:space:]]*<(thread|filesystem|chrono|future)>	use the clock, timer and file services of platform/system.h, platform/timer.h and platform/file.h
std::chrono::(steady_clock|system_clock|high_resolution_clock)	use plat::time_ms in platform/system.h
LIST
)
while IFS=$'\t' read -r regex instead; do
  [ -z "$regex" ] && continue
  hits=$(files | xargs -0 -r grep -nHE -- "$regex" | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//')
  if [ -n "$hits" ]; then
    echo "platform fence violated: $instead"
    echo "$hits"
    status=1
  fi
done <<<"$CALLS"

[ "$status" -eq 0 ] && echo "platform fence: clean"
exit "$status"
