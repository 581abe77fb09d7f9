# Seed folders of one fuzz target, shared by run_fuzz.sh and fuzz_long.sh (sourced, not run).
# fuzz_seeds <root> <target name> <scratch prefix>: fills the array SEEDS with tests/fixtures/<name>/
# where it exists and with <prefix>.seeds, made from the fixture tables (*.hex, lines
# "<name> <status> <hex bytes>", '#' comments), when there are any.
fuzz_seeds() {
  local root=$1 name=$2 prefix=$3 f
  local hexes=()
  SEEDS=()
  [ -d "$root/tests/fixtures/$name" ] || return 0
  SEEDS+=("$root/tests/fixtures/$name")
  for f in "$root/tests/fixtures/$name"/*.hex; do [ -f "$f" ] && hexes+=("$f"); done
  ((${#hexes[@]})) || return 0
  mkdir -p "$prefix.seeds"
  SEEDS+=("$prefix.seeds")
  cat "${hexes[@]}" | while read -r label _ bytes; do
    case "$label" in ''|'#'*) continue ;; esac
    printf '%b' "$(printf '%s' "$bytes" | tr -cd '0-9a-fA-F' | sed 's/../\\x&/g')" > "$prefix.seeds/$label"
  done
}
