#!/usr/bin/env bash
# Speed of the main window on a large tree, under Wine in a virtual display:
# the fill after the walk, the view switches and a sort of 20,000 rows, each
# timed in the real window, and the whole survey (walk and fill) against the
# report command's walk of the same tree in the same run.
# Prints figures and ratios against the targets; it asserts nothing.
#   scripts/bench-window.sh [RUNS]    (median of RUNS runs, default 5)
# The tree (20,000 folders, three files each, sparse) is made once in /tmp
# and reused. WINEPREFIX may name the Wine prefix; PLINKARD_BUILD the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${PLINKARD_WINDOW_BENCH_TREE:-/tmp/plinkard-window-bench-tree}
build=${PLINKARD_BUILD:-$root/build/bench-win32}
runs=${1:-5}

. "$root/scripts/bench-lib.sh"

if [ "${1:-}" = "--under-wine" ]; then
  runs=$2
  wintree=$(winepath -w "$tree")
  wineserver -p 2>/dev/null || true # one wineserver for every run
  wine "$build/bench/window/window-bench.exe" "$wintree" "$runs" 2>/dev/null | tr -d '\r'
  echo "report_s=$(median wine "$build/report/plinkard-report.exe" --format tsv "$wintree")"
  exit 0
fi

bash "$root/scripts/bootstrap.sh"
make_tree "$tree" 100 199 3 100000 6 txt ini log html c h png jpg xml md ""

echo "Building (Release) ..." >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build" --target window-bench plinkard-report >/dev/null

echo "Running under Wine ..." >&2
figures=$("$root/scripts/with-wine.sh" bash "$0" --under-wine "$runs")
get() { sed -n "s/^$1=//p" <<<"$figures"; }

folders=$(find "$tree" -type d | wc -l)
files=$(find "$tree" -type f | wc -l)
printf 'Tree: %s, %s folders, %s files; median of %s runs, warm cache\n' "$tree" "$folders" "$files" "$runs"
printf 'Rows: %s by folder, %s by file type\n\n' "$(get folder_rows)" "$(get type_rows)"
printf 'In the main window (each with its repaint)\n'
printf '  fill after the walk (by folder)   %6.3f s   (target <= 0.5)\n' "$(get fill_after_walk_s)"
printf '  switch to By File Type            %6.3f s   (target <= 0.5)\n' "$(get switch_to_by_type_s)"
printf '  switch to By Folder               %6.3f s   (target <= 0.5)\n' "$(get switch_to_by_folder_s)"
printf '  sort by Size (header click)       %6.3f s   (target <= 0.2)\n' "$(get sort_by_size_s)"
printf '  back to By File Type              %6.3f s   (target <= 0.5)\n' "$(get switch_back_to_by_type_s)"
printf '\nWhole survey against the report command\n'
printf '  survey in the window (walk+fill)  %6.3f s   (in-process)\n' "$(get survey_s)"
printf '  plinkard-report.exe --format tsv  %6.3f s   (whole process)\n' "$(get report_s)"
printf '  window / report                   %6s     (target <= 1.3)\n' "$(ratio "$(get survey_s)" "$(get report_s)")"
