#!/usr/bin/env bash
# Speed and memory of the survey on real and made trees, side by side in one
# run: natively the report with one thread and with its default threads
# against `du -s --apparent-size` and a bare parallel listing with as many
# threads (bench/floor); under Wine the Windows report, with its default
# threads and with one, against a bare FindFirstFileA/FindNextFileA walk, and
# the whole survey in the real main window (walk and fill, bench/window)
# against that report. Each figure is the median of RUNS warm runs with their
# min and max; peak memory from /usr/bin/time -v. Prints the ratios the
# targets name; asserts nothing.
#   scripts/bench-speed.sh [--runs N] [--no-wine] [FOLDER...]
# The two made trees (200,000 files in 5,001 folders; 1,000,000 files in
# 25,001 folders) are made once in /tmp and reused; each FOLDER (such as /usr
# or /usr/share) is measured after them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=$root/build/bench-native
win32=$root/build/bench-win32
runs=5
wine_too=1
. "$root/scripts/bench-lib.sh"

# Inside the virtual display with a ready prefix: the Windows figures of one tree.
if [ "${1:-}" = "--under-wine" ]; then
  runs=$2
  tree=$3
  wintree=$(winepath -w "$tree")
  wineserver -p 2>/dev/null || true # stays up between the runs, so none of them pays its start
  report=$win32/report/plinkard-report.exe
  echo "report $(spread wine "$report" --format tsv "$wintree")"
  echo "report1 $(spread wine "$report" --threads 1 --format tsv "$wintree")"
  echo "bare $(spread wine "$win32/bench/walk/bare-walk.exe" "$wintree")"
  echo "report_mb $(peak_mb wine "$report" --format tsv "$wintree")"
  echo "report1_mb $(peak_mb wine "$report" --threads 1 --format tsv "$wintree")"
  echo "bare_mb $(peak_mb wine "$win32/bench/walk/bare-walk.exe" "$wintree")"
  echo "totals $(wine "$report" --format tsv "$wintree" 2>&1 >/dev/null | tr -d '\r' | tail -1)"
  window_and_report_in_turns "$win32" "$wintree" "$runs"
  exit 0
fi

folders=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --no-wine) wine_too=0; shift ;;
    *) folders+=("$1"); shift ;;
  esac
done

bash "$root/scripts/bootstrap.sh"
extensions=(txt TXT c h html png jpg json xml py js css o gz pdf ini md Makefile "" tar.gz)
small=${PLINKARD_BENCH_TREE:-/tmp/plinkard-bench-tree}
large=${PLINKARD_BENCH_MILLION:-/tmp/plinkard-bench-million}
make_tree "$small" 50 99 40 200000 2 "${extensions[@]}"
make_tree "$large" 50 499 40 200000 3 "${extensions[@]}"

echo "Building (Release) ..." >&2
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" --target plinkard-report parallel-floor >/dev/null
if [ $wine_too = 1 ]; then
  cmake -S "$root" -B "$win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$win32" --target plinkard-report bare-walk window-bench >/dev/null
fi

report=$native/report/plinkard-report
floor=$native/bench/floor/parallel-floor
threads=$(nproc)
[ "$threads" -gt 8 ] && threads=8
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); median (min-max) of $runs warm runs"

row() { # LABEL "MEDIAN MIN MAX" [MB]
  read -r m lo hi <<<"$2"
  printf '  %-40s %7.3f s (%.3f-%.3f)%s\n' "$1" "$m" "$lo" "$hi" "${3:+   $3 MB}"
}
per_file_us() { awk -v s="$1" -v n="$2" 'BEGIN { printf "%.2f\n", s / n * 1e6 }'; }

declare -A per_file
measure() { # TREE LABEL
  local tree=$1 label=$2 files
  files=$("$report" --format tsv "$tree" 2>&1 >/dev/null | tail -1 | awk '{ for (i = 1; i < NF; i++) if ($(i+1) == "files") { gsub(",", "", $i); print $i; exit } }')
  echo
  echo "$label: $tree ($files files)"
  local r1 rn du_t fl
  r1=$(spread "$report" --threads 1 --format tsv "$tree")
  rn=$(spread "$report" --format tsv "$tree")
  du_t=$(spread du -s --apparent-size "$tree")
  fl=$(spread "$floor" --threads "$threads" "$tree")
  echo " Native"
  row "plinkard-report --threads 1" "$r1" "$(peak_mb "$report" --threads 1 --format tsv "$tree")"
  row "plinkard-report ($threads threads)" "$rn" "$(peak_mb "$report" --format tsv "$tree")"
  row "du -s --apparent-size" "$du_t" "$(peak_mb du -s --apparent-size "$tree")"
  row "parallel-floor --threads $threads" "$fl" "$(peak_mb "$floor" --threads "$threads" "$tree")"
  printf '  report 1 thread / du          = %s (target <= 1.0)\n' "$(ratio "$(first "$r1")" "$(first "$du_t")")"
  printf '  report %s threads / floor      = %s\n' "$threads" "$(ratio "$(first "$rn")" "$(first "$fl")")"
  printf '  report %s threads / du         = %s\n' "$threads" "$(ratio "$(first "$rn")" "$(first "$du_t")")"
  printf '  report totals: %s\n' "$("$report" --format tsv "$tree" 2>&1 >/dev/null | tail -1)"
  per_file[$label,native1]=$(per_file_us "$(first "$r1")" "$files")
  per_file[$label,nativeN]=$(per_file_us "$(first "$rn")" "$files")
  if [ $wine_too = 1 ]; then
    local figures wd w1 bare window paired
    figures=$("$root/scripts/with-wine.sh" bash "$0" --under-wine "$runs" "$tree")
    wd=$(sed -n 's/^report //p' <<<"$figures")
    w1=$(sed -n 's/^report1 //p' <<<"$figures")
    bare=$(sed -n 's/^bare //p' <<<"$figures")
    echo " Under Wine (whole processes, one wineserver)"
    row "plinkard-report.exe (default threads)" "$wd" "$(sed -n 's/^report_mb //p' <<<"$figures")"
    row "plinkard-report.exe --threads 1" "$w1" "$(sed -n 's/^report1_mb //p' <<<"$figures")"
    row "bare-walk.exe" "$bare" "$(sed -n 's/^bare_mb //p' <<<"$figures")"
    window=$(sed -n 's/^window //p' <<<"$figures")
    paired=$(sed -n 's/^report_paired //p' <<<"$figures")
    row "survey in the main window (in-process)" "$window"
    row "plinkard-report.exe, in turns with it" "$paired"
    printf '  report / bare walk            = %s (target <= 1.1 on the made trees, 1.2 on real ones)\n' \
      "$(ratio "$(first "$wd")" "$(first "$bare")")"
    printf '  report 1 thread / bare walk   = %s\n' "$(ratio "$(first "$w1")" "$(first "$bare")")"
    printf '  window survey / report        = %s (target <= 1.2; in turns)\n' "$(ratio "$(first "$window")" "$(first "$paired")")"
    printf '  report totals: %s\n' "$(sed -n 's/^totals //p' <<<"$figures")"
    per_file[$label,wine]=$(per_file_us "$(first "$wd")" "$files")
    per_file[$label,wine1]=$(per_file_us "$(first "$w1")" "$files")
  fi
}

measure "$small" "200,000 files"
measure "$large" "1,000,000 files"
for folder in "${folders[@]}"; do measure "$folder" "$folder"; done

echo
echo "How cost grows: time per file (us), 1,000,000 files against 200,000 (target <= 1.1)"
for kind in native1 nativeN wine wine1; do
  a=${per_file["1,000,000 files,$kind"]:-}
  b=${per_file["200,000 files,$kind"]:-}
  [ -n "$a" ] && [ -n "$b" ] && printf '  %-8s %6s / %6s = %s\n' "$kind" "$a" "$b" "$(ratio "$a" "$b")"
done
echo "Memory targets at 1,000,000 files: native <= 30 MB, under Wine <= 50 MB (the MB figures above)."
