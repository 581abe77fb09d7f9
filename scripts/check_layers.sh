#!/usr/bin/env bash
# The layer rule: a folder of the engine includes its own headers and those of the folders below
# it, never one above. The order, bottom to top, is the one src/README.md records; it is repeated
# here and nowhere else. Usage: check_layers.sh <source tree>
set -uo pipefail
TREE=${1:?usage: check_layers.sh <source tree>}
ORDER=(platform core graphics sound scenario text screens app)

rank() {
  local i
  for i in "${!ORDER[@]}"; do
    [ "${ORDER[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

bad=0
while IFS= read -r -d '' file; do
  rel=${file#"$TREE"/}
  folder=${rel%%/*}
  [ "$folder" = "$rel" ] && continue  # a file at the top (main.cpp) may include anything
  own=$(rank "$folder")
  [ "$own" -lt 0 ] && continue
  while IFS= read -r line; do
    num=${line%%:*}
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"${line#*:}")
    r=$(rank "$target")
    if [ "$r" -gt "$own" ]; then
      echo "$rel:$num: ${line#*:}  ($folder may not include $target, which stands above it)"
      bad=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$file")
done < <(find "$TREE" -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) -print0 | sort -z)

if [ "$bad" -ne 0 ]; then
  echo "layer rule violated: see src/README.md for the order of the folders"
  exit 1
fi
echo "layers: clean"
