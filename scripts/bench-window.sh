#!/usr/bin/env bash
# Speed of the main window on large trees, under Wine in a virtual display:
# the fill after the walk, the view switches (Largest Files and By Age too)
# and the sorts (by Size twice,
# then by name), each timed in the real window with its repaint, on 20,001
# and on 100,001 folders; and the whole survey in the window (walk and fill)
# against the report command's walk of the same tree, the two in turns, on
# those trees and on each FOLDER given (a real tree such as /usr/share).
# Prints medians (min-max) and ratios against the targets; asserts nothing.
#   scripts/bench-window.sh [--runs N] [FOLDER...]    (default 5 runs)
# The trees (three files in each of 20,000 folders, one in each of 100,000,
# sparse) are made once in /tmp and reused. WINEPREFIX may name the Wine
# prefix; PLINKARD_BUILD the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${PLINKARD_WINDOW_BENCH_TREE:-/tmp/plinkard-window-bench-tree}
big=${PLINKARD_WINDOW_BENCH_BIG:-/tmp/plinkard-window-bench-100k}
build=${PLINKARD_BUILD:-$root/build/bench-win32}
runs=5

. "$root/scripts/bench-lib.sh"

# Inside the virtual display: the window's figures and the report's time of one tree.
if [ "${1:-}" = "--under-wine" ]; then
  runs=$2
  wintree=$(winepath -w "$3")
  wineserver -p 2>/dev/null || true # one wineserver for every run
  wine "$build/bench/window/window-bench.exe" "$wintree" "$runs" 2>/dev/null | tr -d '\r'
  window_and_report_in_turns "$build" "$wintree" "$runs" | sed 's/ /=/'
  exit 0
fi

folders=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    *) folders+=("$1"); shift ;;
  esac
done

bash "$root/scripts/bootstrap.sh"
extensions=(txt ini log html c h png jpg xml md "")
make_tree "$tree" 100 199 3 100000 6 "${extensions[@]}"
make_tree "$big" 200 499 1 100000 6 "${extensions[@]}"

echo "Building (Release) ..." >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build" --target window-bench plinkard-report >/dev/null
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); median (min-max) of $runs warm runs"

measure() { # TREE VIEWS(1: print the view figures)
  local figures
  figures=$("$root/scripts/with-wine.sh" bash "$0" --under-wine "$runs" "$1")
  get() { sed -n "s/^$1=//p" <<<"$figures"; }
  spread_row() { # LABEL NAME NOTE, from "NAME=MEDIAN MIN MAX"
    local m lo hi
    read -r m lo hi <<<"$(get "$2")"
    printf '  %-36s %6.3f s (%.3f-%.3f)   %s\n' "$1" "$m" "$lo" "$hi" "$3"
  }
  row() { printf '  %-36s %6.3f s (%.3f-%.3f)%s\n' "$1" "$(get "$2")" "$(get "$2_min")" "$(get "$2_max")" "${3:+   $3}"; }
  echo
  printf '%s: %s folders, %s files; rows: %s by folder, %s by file type\n' "$1" \
    "$(find "$1" -type d 2>/dev/null | wc -l)" "$(find "$1" -type f 2>/dev/null | wc -l)" \
    "$(get folder_rows)" "$(get type_rows)"
  if [ "$2" = 1 ]; then
    echo " In the main window, each with its repaint"
    row "fill after the walk (by folder)" fill_after_walk_s "(target <= 0.1 at 100,000 folders)"
    row "switch to By File Type" switch_to_by_type_s "(target <= 0.1)"
    row "switch to By Folder" switch_to_by_folder_s "(target <= 0.1)"
    row "sort by Size (header click)" sort_by_size_s "(target <= 0.1)"
    row "sort by Size again (descending)" sort_by_size_again_s "(target <= 0.1)"
    row "sort by name" sort_by_name_s "(target <= 0.1)"
    row "back to By File Type" switch_back_to_by_type_s "(target <= 0.1)"
    row "switch to Largest Files" switch_to_largest_files_s "(target <= 0.1)"
    row "switch to By Age" switch_to_by_age_s "(target <= 0.1)"
    row "repaint of the folder view alone" repaint_by_folder_s
  fi
  echo " Whole survey against the report command, in turns"
  spread_row "survey in the window (walk+fill)" window "(in-process)"
  spread_row "plinkard-report.exe --format tsv" report_paired "(whole process)"
  printf '  window / report                      %6s   (target <= 1.2)\n' \
    "$(ratio "$(get window | cut -d' ' -f1)" "$(get report_paired | cut -d' ' -f1)")"
}

measure "$tree" 1
measure "$big" 1
for folder in "${folders[@]}"; do measure "$folder" 0; done
