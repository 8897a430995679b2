#!/usr/bin/env bash
# This build against a base commit, side by side in one run: natively the
# report with one thread and with its default threads on the benchmark tree
# (200,000 files) and on each FOLDER, and the bare parallel listing
# (bench/floor) with the same threads; under Wine the Windows report on each
# WINE_FOLDER. Times are paired: base, this build and the floor run in turn,
# RUNS times, so that all meet the same load; each figure is the median with
# min and max, peak memory the median of RUNS runs of /usr/bin/time -v. Then
# the totals of the Windows report and of the real main window (its status
# bar) against the native report's on each WINE_FOLDER. Prints the ratios; asserts nothing.
#   scripts/bench-base.sh [--runs N] [--no-wine] [--base REV] [--folder DIR]... [--wine-folder DIR]...
# Defaults: 9 runs, base 481e372, --folder /usr, --wine-folder /usr/share and
# /usr. REV is built from `git archive` in build/bench-base/REV, once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=$root/build/bench-native
win32=$root/build/bench-win32
runs=9
wine_too=1
base_rev=481e372
folders=()
wine_folders=()
. "$root/scripts/bench-lib.sh"

# "MEDIAN MIN MAX" of $runs runs of a command's peak memory in MB.
memory_spread() {
  local values=()
  for _ in $(seq "$runs"); do values+=("$(peak_mb "$@")"); done
  spread_of "${values[@]}"
}

# The commands A, B (and C) given as three strings, timed in turns $runs
# times after one warm-up each; prints "a MEDIAN MIN MAX", "b ..." ("c ...").
in_turns() {
  local a=() b=() c=()
  eval "$1" >/dev/null 2>&1 || true
  eval "$2" >/dev/null 2>&1 || true
  [ -n "${3:-}" ] && { eval "$3" >/dev/null 2>&1 || true; }
  for _ in $(seq "$runs"); do
    a+=("$(elapsed bash -c "$1")")
    b+=("$(elapsed bash -c "$2")")
    [ -n "${3:-}" ] && c+=("$(elapsed bash -c "$3")")
  done
  echo "a $(spread_of "${a[@]}")"
  echo "b $(spread_of "${b[@]}")"
  [ -n "${3:-}" ] && echo "c $(spread_of "${c[@]}")"
  return 0
}

# The bytes of a saved document's totals: "BYTES BYTES_ON_DISK" ("BYTES -" for
# a document without the size on disk).
document_totals() {
  python3 -c '
import json, sys
totals = json.load(sys.stdin)["totals"]
print(totals["bytes"], totals.get("bytesOnDisk", "-"))'
}

# Inside the virtual display with a ready prefix: the Windows figures of one folder.
if [ "${1:-}" = "--under-wine" ]; then
  runs=$2
  folder=$3
  before=$4
  after=$5
  window=$6
  wintree=$(winepath -w "$folder")
  wineserver -p 2>/dev/null || true # stays up between the runs, so none of them pays its start
  in_turns "wine '$before' --format tsv '$wintree'" "wine '$after' --format tsv '$wintree'" | sed 's/^/time_/'
  echo "before_mb $(memory_spread wine "$before" --format tsv "$wintree")"
  echo "after_mb $(memory_spread wine "$after" --format tsv "$wintree")"
  echo "before_totals $(wine "$before" --view type --format json "$wintree" 2>/dev/null | document_totals)"
  echo "after_totals $(wine "$after" --view type --format json "$wintree" 2>/dev/null | document_totals)"
  # The real main window's totals, as its status bar shows them.
  shown=$(wine "$window" --survey-only "$wintree" 1 2>/dev/null | tr -d '\r')
  echo "window_size $(sed -n 's/^status_2=//p' <<<"$shown" | tr -d ', Kb')"
  echo "window_on_disk $(sed -n 's/^status_3=//p' <<<"$shown" | sed 's/ Kb on disk//' | tr -d ',')"
  exit 0
fi

while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --no-wine) wine_too=0; shift ;;
    --base) base_rev=$2; shift 2 ;;
    --folder) folders+=("$2"); shift 2 ;;
    --wine-folder) wine_folders+=("$2"); shift 2 ;;
    *) echo "usage: scripts/bench-base.sh [--runs N] [--no-wine] [--base REV] [--folder DIR]... [--wine-folder DIR]..." >&2
       exit 2 ;;
  esac
done
[ ${#folders[@]} -eq 0 ] && folders=(/usr)
[ ${#wine_folders[@]} -eq 0 ] && wine_folders=(/usr/share /usr)

bash "$root/scripts/bootstrap.sh"
extensions=(txt TXT c h html png jpg json xml py js css o gz pdf ini md Makefile "" tar.gz)
small=${PLINKARD_BENCH_TREE:-/tmp/plinkard-bench-tree}
make_tree "$small" 50 99 40 200000 2 "${extensions[@]}"

base_sources "$root" "$base_rev" bench-base

build_with_base plinkard-report
cmake --build "$native" -j "$(nproc)" --target parallel-floor >/dev/null
if [ $wine_too = 1 ]; then cmake --build "$win32" -j "$(nproc)" --target window-bench >/dev/null; fi

after=$native/report/plinkard-report
before=$base/native/report/plinkard-report
floor=$native/bench/floor/parallel-floor
threads=$(nproc)
[ "$threads" -gt 8 ] && threads=8
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); median (min-max) of $runs runs in turns"
echo "before = $base_sha, after = $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD || echo ' with changes')"

pick() { sed -n "s/^$1 //p" <<<"$2"; }

for tree in "$small" "${folders[@]}"; do
  echo
  echo "Native: $tree"
  for t in 1 "$threads"; do
    option="--threads $t"
    [ "$t" = 1 ] || option="" # the default threads
    figures=$(in_turns "'$before' $option --format tsv '$tree'" "'$after' $option --format tsv '$tree'" \
      "'$floor' --threads $t '$tree'")
    b=$(pick a "$figures")
    a=$(pick b "$figures")
    f=$(pick c "$figures")
    label="$t thread"
    [ "$t" = 1 ] || label="$t threads (default)"
    s_row "before, $label" "$b"
    s_row "after, $label" "$a"
    s_row "parallel floor, $t thread(s)" "$f"
    printf '  after / before = %s (target <= 1.05); after / floor = %s; before / floor = %s\n' \
      "$(ratio "$(first "$a")" "$(first "$b")")" "$(ratio "$(first "$a")" "$(first "$f")")" \
      "$(ratio "$(first "$b")" "$(first "$f")")"
    mb_b=$(memory_spread "$before" $option --format tsv "$tree")
    mb_a=$(memory_spread "$after" $option --format tsv "$tree")
    mb_row "before, $label, peak memory" "$mb_b"
    mb_row "after, $label, peak memory" "$mb_a"
    printf '  after / before = %s (target <= 1.05)\n' "$(ratio "$(first "$mb_a")" "$(first "$mb_b")")"
  done
done

if [ $wine_too = 1 ]; then
  for folder in "${wine_folders[@]}"; do
    figures=$("$root/scripts/with-wine.sh" bash "$0" --under-wine "$runs" "$folder" \
      "$base/win32/report/plinkard-report.exe" "$win32/report/plinkard-report.exe" \
      "$win32/bench/window/window-bench.exe")
    echo
    echo "Under Wine (one wineserver): the Windows report (default threads) on $folder"
    b=$(pick time_a "$figures")
    a=$(pick time_b "$figures")
    s_row "before" "$b"
    s_row "after" "$a"
    printf '  after / before = %s (target <= 1.05)\n' "$(ratio "$(first "$a")" "$(first "$b")")"
    mb_b=$(pick before_mb "$figures")
    mb_a=$(pick after_mb "$figures")
    mb_row "before, peak memory" "$mb_b"
    mb_row "after, peak memory" "$mb_a"
    printf '  after / before = %s (target <= 1.05)\n' "$(ratio "$(first "$mb_a")" "$(first "$mb_b")")"
    read -r native_bytes native_disk <<<"$("$after" --view type --format json "$folder" 2>/dev/null | document_totals)"
    read -r base_bytes _ <<<"$(pick before_totals "$figures")"
    read -r wine_bytes wine_disk <<<"$(pick after_totals "$figures")"
    echo "  totals, bytes: native report $native_bytes; Windows report before $base_bytes, after $wine_bytes"
    printf '  Windows / native: before %s, after %s (target: within 1 %%)\n' \
      "$(awk -v a="$base_bytes" -v b="$native_bytes" 'BEGIN { printf "%.4f", a / b }')" \
      "$(awk -v a="$wine_bytes" -v b="$native_bytes" 'BEGIN { printf "%.4f", a / b }')"
    echo "  on disk, bytes: native report $native_disk, Windows report $wine_disk" \
      "($(awk -v a="$wine_disk" -v b="$native_disk" 'BEGIN { printf "%.4f", a / b }'))"
    window_kb=$(pick window_size "$figures")
    window_disk_kb=$(pick window_on_disk "$figures")
    echo "  the main window's status bar: $window_kb Kb, $window_disk_kb Kb on disk; native report" \
      "$(( (native_bytes + 1023) / 1024 )) Kb, $(( (native_disk + 1023) / 1024 )) Kb on disk"
    printf '  window / native: size %s, on disk %s (target: within 1 %%)\n' \
      "$(awk -v a="$window_kb" -v b="$native_bytes" 'BEGIN { printf "%.4f", a * 1024 / b }')" \
      "$(awk -v a="$window_disk_kb" -v b="$native_disk" 'BEGIN { printf "%.4f", a * 1024 / b }')"
  done
fi
