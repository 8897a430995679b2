#!/usr/bin/env bash
# Speed of the survey walk, side by side in one run:
#   natively, the report against du and find on the same tree;
#   under Wine, the Windows report against a bare FindFirstFileA walk;
#   and the native report's peak memory.
# Prints figures and ratios; it asserts nothing.
#   scripts/bench-walk.sh [RUNS]      (median of RUNS timed runs, default 5)
# The tree (200,000 files in 5,000 folders, sparse) is made once in /tmp and
# reused. WINEPREFIX may name the Wine prefix to use.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${PLINKARD_BENCH_TREE:-/tmp/plinkard-bench-tree}
runs=${1:-5}
native=$root/build/bench-native
win32=$root/build/bench-win32

. "$root/scripts/bench-lib.sh"

# Inside the virtual display with a ready prefix: the two Windows walks.
if [ "${1:-}" = "--under-wine" ]; then
  runs=$2
  wintree=$(winepath -w "$tree")
  wineserver -p 2>/dev/null || true # stays up between the runs, so none of them pays its start
  report=$(median wine "$win32/report/plinkard-report.exe" --format tsv "$wintree")
  bare=$(median wine "$win32/bench/walk/bare-walk.exe" "$wintree")
  echo "wine_report=$report"
  echo "wine_bare=$bare"
  echo "wine_bare_inside=$(wine "$win32/bench/walk/bare-walk.exe" "$wintree" 2>/dev/null | tr -d '\r')"
  echo "wine_report_totals=$(wine "$win32/report/plinkard-report.exe" --format tsv "$wintree" 2>&1 >/dev/null | tr -d '\r' | tail -1)"
  exit 0
fi

bash "$root/scripts/bootstrap.sh"
for tool in du find; do
  command -v "$tool" >/dev/null || { echo "bench-walk: $tool is missing" >&2; exit 1; }
done

make_tree "$tree" 50 99 40 200000 2 \
  txt TXT c h html png jpg json xml py js css o gz pdf ini md Makefile "" tar.gz

echo "Building (Release) ..." >&2
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" --target plinkard-report >/dev/null
cmake -S "$root" -B "$win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$win32" --target plinkard-report bare-walk >/dev/null

folders=$(find "$tree" -type d | wc -l)
files=$(find "$tree" -type f | wc -l)
echo "Tree: $tree, $folders folders, $files files; median of $runs runs, warm cache"

report=$(median "$native/report/plinkard-report" --format tsv "$tree")
du_time=$(median du -s --apparent-size "$tree")
find_time=$(median sh -c "find '$tree' -type f | wc -l")

memory="(install 'time' for the peak memory)"
if [ -x /usr/bin/time ]; then
  kb=$(/usr/bin/time -v "$native/report/plinkard-report" --format tsv "$tree" 2>&1 >/dev/null |
       awk -F': ' '/Maximum resident set size/ { print $2 }')
  memory="$(awk -v kb="$kb" 'BEGIN { printf "%.1f\n", kb / 1024 }') MB"
fi

echo "Running under Wine ..." >&2
wine_figures=$("$root/scripts/with-wine.sh" bash "$0" --under-wine "$runs")
wine_report=$(sed -n 's/^wine_report=//p' <<<"$wine_figures")
wine_bare=$(sed -n 's/^wine_bare=//p' <<<"$wine_figures")

printf '\nNative\n'
printf '  plinkard-report --format tsv   %6.3f s\n' "$report"
printf '  du -s --apparent-size          %6.3f s   report / du   = %s (target <= 1.5)\n' \
  "$du_time" "$(ratio "$report" "$du_time")"
printf '  find -type f | wc -l           %6.3f s   report / find = %s\n' \
  "$find_time" "$(ratio "$report" "$find_time")"
printf '  peak memory of the report      %s (target < 100 MB)\n' "$memory"
printf '  report totals: %s\n' "$("$native/report/plinkard-report" --format tsv "$tree" 2>&1 >/dev/null | tail -1)"
printf '  du: %s bytes\n' "$(du -s -b --apparent-size "$tree" | cut -f1)"
printf '\nUnder Wine (whole processes, one wineserver)\n'
printf '  plinkard-report.exe --format tsv  %6.3f s\n' "$wine_report"
printf '  bare-walk.exe                     %6.3f s   report / bare walk = %s (target <= 1.5)\n' \
  "$wine_bare" "$(ratio "$wine_report" "$wine_bare")"
printf '  bare walk inside: %s\n' "$(sed -n 's/^wine_bare_inside=//p' <<<"$wine_figures")"
printf '  report totals: %s\n' "$(sed -n 's/^wine_report_totals=//p' <<<"$wine_figures")"
