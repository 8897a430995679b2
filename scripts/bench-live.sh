#!/usr/bin/env bash
# Speed of the window's survey with its results shown while it runs, beside
# a base build of the program (a commit before them, built apart), under
# Wine in a virtual display: the whole survey in the base window and in this
# one, and this program's Windows report, in turns, on a bare walk of
# 200,000 files in 20,000 folders and on each FOLDER given (such as /usr);
# then, on 100,000 folders, the share of the survey that the main window's
# thread spent refreshing the rows and totals. Prints medians (min-max) and
# ratios against the targets; asserts nothing.
#   scripts/bench-live.sh [--runs N] [--base COMMIT] [FOLDER...]
# (default 5 runs, base 481e372). The base is built from `git archive` in
# build/bench-live-base, once per COMMIT; the trees are made once in /tmp and reused.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${PLINKARD_LIVE_BENCH_TREE:-/tmp/plinkard-live-bench-200k}
big=${PLINKARD_WINDOW_BENCH_BIG:-/tmp/plinkard-window-bench-100k}
build=${PLINKARD_BUILD:-$root/build/bench-win32}
base=481e372
runs=5

. "$root/scripts/bench-lib.sh"

# Inside the virtual display: RUNS surveys of one tree by each, in turns.
if [ "${1:-}" = "--under-wine" ]; then
  runs=$2 basebuild=$3 wintree=$(winepath -w "$4")
  wineserver -p 2>/dev/null || true # one wineserver for every run
  survey() { wine "$1/bench/window/window-bench.exe" --survey-only "$wintree" 1 2>/dev/null | tr -d '\r'; }
  survey "$build" >/dev/null # warms the file cache
  old=() new=() report=() live=() refreshes=() firstrows=()
  for _ in $(seq "$runs"); do
    old+=("$(survey "$basebuild" | sed -n 's/^survey_s=//p')")
    figures=$(survey "$build")
    new+=("$(sed -n 's/^survey_s=//p' <<<"$figures")")
    live+=("$(sed -n 's/^live_refresh_s=//p' <<<"$figures")")
    refreshes+=("$(sed -n 's/^live_refreshes=//p' <<<"$figures")")
    firstrows+=("$(sed -n 's/^first_rows_s=//p' <<<"$figures")")
    report+=("$(elapsed wine "$build/report/plinkard-report.exe" --format tsv "$wintree")")
  done
  echo "old $(spread_of "${old[@]}")"
  echo "new $(spread_of "${new[@]}")"
  echo "report $(spread_of "${report[@]}")"
  echo "live $(spread_of "${live[@]}")"
  echo "refreshes $(spread_of "${refreshes[@]}")"
  echo "firstrows $(spread_of "${firstrows[@]}")"
  exit 0
fi

folders=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --base) base=$2; shift 2 ;;
    *) folders+=("$1"); shift ;;
  esac
done

bash "$root/scripts/bootstrap.sh"
extensions=(txt ini log html c h png jpg xml md "")
make_tree "$tree" 100 199 10 100000 7 "${extensions[@]}"
make_tree "$big" 200 499 1 100000 6 "${extensions[@]}"

base_sources "$root" "$base" bench-live-base
basetree=$base/src
base=$base_sha
basebuild=$basetree/build/bench-win32
echo "Building this tree and the base $base (Release) ..." >&2
for at in "$root:$build" "$basetree:$basebuild"; do
  cmake -S "${at%%:*}" -B "${at#*:}" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="${at%%:*}/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "${at#*:}" --target window-bench plinkard-report >/dev/null
done
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); median (min-max) of $runs warm runs in turns"

measure() { # TREE
  local figures
  figures=$("$root/scripts/with-wine.sh" bash "$0" --under-wine "$runs" "$basebuild" "$1")
  get() { sed -n "s/^$1 //p" <<<"$figures"; }
  row() {
    local m lo hi
    read -r m lo hi <<<"$(get "$2")"
    printf '  %-40s %7.3f s (%.3f-%.3f)\n' "$1" "$m" "$lo" "$hi"
  }
  echo
  printf '%s: %s folders, %s files\n' "$1" "$(find "$1" -type d 2>/dev/null | wc -l)" \
    "$(find "$1" -type f 2>/dev/null | wc -l)"
  row "window survey, base $base" old
  row "window survey, results while it runs" new
  row "plinkard-report.exe --format tsv" report
  row "of which refreshing rows and totals" live
  row "first rows shown after" firstrows
  printf '  %-40s %7s\n' "refreshes (median)" "$(first "$(get refreshes)")"
  printf '  new window / base window               %7s   (target <= 1.1)\n' \
    "$(ratio "$(first "$(get new)")" "$(first "$(get old)")")"
  printf '  new window / report                    %7s   (target <= 1.2)\n' \
    "$(ratio "$(first "$(get new)")" "$(first "$(get report)")")"
  printf '  refreshing / whole survey              %7s   (target <= 0.10 at 100,000 folders)\n' \
    "$(ratio "$(first "$(get live)")" "$(first "$(get new)")")"
}

measure "$tree"
measure "$big"
for folder in "${folders[@]}"; do measure "$folder"; done
