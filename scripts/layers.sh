#!/usr/bin/env bash
# The include graph of the project's folders, from the #include lines of the
# sources (grep, no build needed).
#   scripts/layers.sh [ROOT]           prints each folder and the folders it includes, with counts
#   scripts/layers.sh --files [ROOT]   also prints the circles of files (scripts/include_cycles.py)
#   scripts/layers.sh --check [ROOT]   also fails (exit 1) on an include against the layers:
#     engine/ includes only engine/; results/ and graph/ only themselves and
#     engine/; ui/ only those; app/ those, ui/ and res/; report/ only engine/
#     and results/; no program folder includes tests/ or bench/, and bench/
#     does not include tests/; and no class of engine/ has a member defined
#     outside engine/. (The build enforces the same: each folder is a
#     library that sees only the folders it links.)
set -euo pipefail
check=0
files=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
elif [ "${1:-}" = "--files" ]; then
  files=1
  shift
fi
scripts=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$scripts/.." && pwd)}
cd "$root"

folders=(engine results graph ui app report res support bench tests)

# Every "folder file included-folder" line of the sources.
edges() {
  local folder
  for folder in "${folders[@]}"; do
    [ -d "$folder" ] || continue
    grep -rHoE --include='*.h' --include='*.cpp' --include='*.rc' \
      '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"/]+/[^"]+"' "$folder" |
      sed -E 's|^([^:]+):.*"([^"/]+)/[^"]*".*$|\1 \2|' |
      awk -v from="$folder" '{ print from, $1, $2 }'
  done
}

all=$(edges)

# The graph: one line per folder, the folders it includes with the number of
# include lines, its own folder left out.
for folder in "${folders[@]}"; do
  [ -d "$folder" ] || continue
  line=$(awk -v from="$folder" '$1 == from && $3 != from { n[$3]++ } END { for (f in n) printf "%s(%d) ", f, n[f] }' <<<"$all" |
    tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ *$//')
  printf '%-8s -> %s\n' "$folder" "${line:-(nothing)}"
done

if [ "$files" -eq 1 ]; then
  echo
  python3 "$scripts/include_cycles.py" "$root" || true
  exit 0
fi
[ "$check" -eq 1 ] || exit 0

# What each folder may include besides itself.
allowed() {
  case $1 in
    engine) echo "" ;;
    results | graph) echo "engine" ;;
    report) echo "engine results" ;;
    ui) echo "engine results graph" ;;
    res) echo "engine results ui" ;;
    app) echo "engine results graph ui res" ;;
    support) echo "" ;;
    bench) echo "engine results graph ui app res report support" ;;
    tests) echo "engine results graph ui app res report support tests" ;;
  esac
}

bad=0
while read -r from file to; do
  [ -n "$from" ] || continue
  [ "$from" = "$to" ] && continue
  case " $(allowed "$from") " in
    *" $to "*) ;;
    *)
      echo "layers: $file includes $to/, which $from/ may not" >&2
      bad=1
      ;;
  esac
done <<<"$all"

# Members of the engine's classes are defined in engine/ only.
classes=$(grep -hoE '^(class|struct) [A-Za-z_][A-Za-z0-9_]*' engine/*.h | awk '{ print $2 }' | sort -u | paste -sd'|')
if [ -n "$classes" ]; then
  outside=$(grep -rnE --include='*.cpp' --include='*.h' "^[^ /#].*\\b($classes)::[A-Za-z_~]" \
    results graph ui app report 2>/dev/null | grep -vE '^[^:]+:[0-9]+:\s*//' || true)
  if [ -n "$outside" ]; then
    echo "layers: engine classes with members defined outside engine/:" >&2
    echo "$outside" >&2
    bad=1
  fi
fi
exit $bad
