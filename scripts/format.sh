#!/usr/bin/env bash
# The C++ sources in the project's one layout (.clang-format).
#   scripts/format.sh           reformats every source in place
#   scripts/format.sh --check   lists the sources that differ and fails (exit 1)
# Every source of the work tree: tracked, or new and not ignored; not one
# deleted and not yet committed.
set -euo pipefail
cd "$(dirname "$0")/.."
sources=()
while IFS= read -r source; do
  [ -f "$source" ] && sources+=("$source")
done < <(git ls-files --cached --others --exclude-standard '*.h' '*.cpp' | sort -u)
if [ "${1:-}" = "--check" ]; then
  bad=0
  for source in "${sources[@]}"; do
    if ! clang-format --dry-run -Werror "$source" >/dev/null 2>&1; then
      echo "format: $source differs from .clang-format (scripts/format.sh mends it)" >&2
      bad=1
    fi
  done
  exit $bad
fi
clang-format -i "${sources[@]}"
