#!/usr/bin/env bash
# Memory and time of the survey now that each folder keeps its own files by
# type, against the program before it did, side by side in one run: the
# report of both builds on 200,000 files in 5,000 folders with 50 types,
# natively and under Wine; then the drill-down outputs of the current build.
# Each figure is the median of RUNS warm runs (peak memory from
# /usr/bin/time -v, time as wall seconds) with their min and max. Prints the
# ratios; asserts nothing.
#   scripts/bench-drill.sh [--runs N] [--no-wine] [--base REV]
# REV (default 11ae5ac, the last commit before the type shares) is built
# from `git archive` in build/bench-drill-base, once per REV. The tree is made
# once in /tmp and reused.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=$root/build/bench-native
win32=$root/build/bench-win32
runs=5
wine_too=1
base_rev=11ae5ac
. "$root/scripts/bench-lib.sh"

# Median, min and max of $runs runs of a command's peak memory in MB.
memory_spread() {
  local values=()
  for _ in $(seq "$runs"); do values+=("$(peak_mb "$@")"); done
  spread_of "${values[@]}"
}

# Inside the virtual display with a ready prefix: the Windows figures, before then after.
if [ "${1:-}" = "--under-wine" ]; then
  runs=$2
  tree=$3
  before=$4
  after=$5
  wintree=$(winepath -w "$tree")
  wineserver -p 2>/dev/null || true # stays up between the runs, so none of them pays its start
  # The base lists with one thread under Wine; so does the current build here,
  # and then with its default threads.
  echo "before_mb $(memory_spread wine "$before" --threads 1 --format tsv "$wintree")"
  echo "after_mb $(memory_spread wine "$after" --threads 1 --format tsv "$wintree")"
  echo "after_default_mb $(memory_spread wine "$after" --format tsv "$wintree")"
  echo "before_s $(spread wine "$before" --threads 1 --format tsv "$wintree")"
  echo "after_s $(spread wine "$after" --threads 1 --format tsv "$wintree")"
  echo "types $(wine "$after" --format tsv "$wintree" 2>/dev/null | tail -n +2 | wc -l)"
  echo "cross_s $(spread wine "$after" --view cross --format csv "$wintree")"
  exit 0
fi

while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --no-wine) wine_too=0; shift ;;
    --base) base_rev=$2; shift 2 ;;
    *) echo "usage: scripts/bench-drill.sh [--runs N] [--no-wine] [--base REV]" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/bootstrap.sh"
tree=${PLINKARD_BENCH_TYPES_TREE:-/tmp/plinkard-bench-types-tree}
make_tree "$tree" 50 99 40 200000 4 7z avi bak bmp c css csv deb doc docx gif go gz h html iso java jpg js json \
  log md mkv mp3 mp4 o ods odt ogg pdf pl png ppt py rar rb rs rtf sh sql svg tar tex tif txt wav xls xlsx xml zip

# The base, from its own sources.
base_sources "$root" "$base_rev" bench-drill-base

build_with_base plinkard-report

after=$native/report/plinkard-report
before=$base/native/report/plinkard-report
folders=$(find "$tree" -type d | wc -l)
files=$(find "$tree" -type f | wc -l)
types=$("$after" --format tsv "$tree" 2>/dev/null | tail -n +2 | wc -l)
echo "Tree: $tree, $folders folders, $files files, $types types natively"
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); median (min-max) of $runs warm runs"
echo "before = $base_sha, after = $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD || echo ' with changes')"


echo " Native, peak memory of the report (--format tsv)"
for threads in 1 default; do
  option=()
  [ "$threads" = 1 ] && option=(--threads 1)
  b=$(memory_spread "$before" "${option[@]}" --format tsv "$tree")
  a=$(memory_spread "$after" "${option[@]}" --format tsv "$tree")
  mb_row "before, $threads thread(s)" "$b"
  mb_row "after, $threads thread(s)" "$a"
  printf '  after / before = %s (target <= 1.5)\n' "$(ratio "$(first "$a")" "$(first "$b")")"
done
echo " Native, time of the report (default threads)"
b=$(spread "$before" --format tsv "$tree")
a=$(spread "$after" --format tsv "$tree")
s_row "before" "$b"
s_row "after" "$a"
printf '  after / before = %s\n' "$(ratio "$(first "$a")" "$(first "$b")")"
type_name=$("$after" --format tsv "$tree" 2>/dev/null | sed -n 2p | cut -f1)
some_folder=$("$after" --view root --format tsv "$tree" 2>/dev/null | sed -n 3p | cut -f1)
echo " Native, the drill-downs of the current build (each a whole survey and its output)"
s_row "--view cross --format csv" "$(spread "$after" --view cross --format csv "$tree")"
s_row "--type '$type_name' --view folder" "$(spread "$after" --type "$type_name" --view folder --format tsv "$tree")"
s_row "--folder ROOT/${some_folder##*/} --subtree" "$(spread "$after" --folder "$some_folder" --subtree --format tsv "$tree")"

if [ $wine_too = 1 ]; then
  figures=$("$root/scripts/with-wine.sh" bash "$0" --under-wine "$runs" "$tree" \
    "$base/win32/report/plinkard-report.exe" "$win32/report/plinkard-report.exe")
  echo " Under Wine (one wineserver), the Windows report, 1 thread, $(sed -n 's/^types //p' <<<"$figures") types"
  b=$(sed -n 's/^before_mb //p' <<<"$figures")
  a=$(sed -n 's/^after_mb //p' <<<"$figures")
  mb_row "before, peak memory" "$b"
  mb_row "after, peak memory" "$a"
  printf '  after / before = %s (target <= 1.5)\n' "$(ratio "$(first "$a")" "$(first "$b")")"
  d=$(sed -n 's/^after_default_mb //p' <<<"$figures")
  mb_row "after, default threads, peak memory" "$d"
  printf '  after, default threads / before = %s\n' "$(ratio "$(first "$d")" "$(first "$b")")"
  b=$(sed -n 's/^before_s //p' <<<"$figures")
  a=$(sed -n 's/^after_s //p' <<<"$figures")
  s_row "before, time" "$b"
  s_row "after, time" "$a"
  printf '  after / before = %s\n' "$(ratio "$(first "$a")" "$(first "$b")")"
  s_row "after, --view cross --format csv" "$(sed -n 's/^cross_s //p' <<<"$figures")"
fi
