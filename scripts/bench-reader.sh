#!/usr/bin/env bash
# Reading one valid saved survey of about 30, 100 and 300 MB, natively and
# under Wine (the 32-bit Windows build): the peak memory and the time of a
# process that loads it (bench/compare's `memory load`), less that of one
# that loads nothing, beside the build of REV (by default 481e372, the last without the strict
# reader), whose reader built a whole tree of the document.
# Prints the figures and the peak per byte of the document; asserts nothing.
#   scripts/bench-reader.sh [--runs N] [--no-wine] [--base REV] [SIZE_MB...]
# The documents are made once in /tmp and reused; REV is built from
# `git archive` in build/bench-reader-base, once per REV.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=$root/build/bench-native
win32=$root/build/bench-win32
documents=${PLINKARD_READER_BENCH_DIR:-/tmp/plinkard-reader-bench}
runs=3
wine_too=1
base_rev=481e372
sizes=()
. "$root/scripts/bench-lib.sh"

# "PEAK_MB SECONDS" of loading DIR/then.json with BENCH (a command and its
# first arguments), or "failed" when the process does not end well; the
# median of $runs runs by time, each run's own peak.
load_figures() { # DIR BENCH...
  local dir=$1 out start end peaks=() times=() t
  shift
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    if ! out=$("$@" memory load "$dir" 2>/dev/null | tr -d '\r'); then
      echo "failed"
      return
    fi
    end=$(date +%s%N)
    t=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", (e - s) / 1e9 }')
    peaks+=("$(sed -n 's/^peak_mb=//p' <<<"$out")")
    times+=("$t")
  done
  echo "$(first "$(spread_of "${peaks[@]}")") $(first "$(spread_of "${times[@]}")")"
}

nothing_mb() { "$@" memory none /tmp 2>/dev/null | tr -d '\r' | sed -n 's/^peak_mb=//p'; }

# Inside the virtual display: the Windows figures, the base's then the current's.
if [ "${1:-}" = "--under-wine" ]; then
  runs=$2
  before=$3
  after=$4
  shift 4
  wineserver -p 2>/dev/null || true
  echo "nothing before $(wine "$before" memory none 'C:\' 2>/dev/null | tr -d '\r' | sed -n 's/^peak_mb=//p')"
  echo "nothing after $(wine "$after" memory none 'C:\' 2>/dev/null | tr -d '\r' | sed -n 's/^peak_mb=//p')"
  for size in "$@"; do
    dir=$(winepath -w "$documents/$size")
    echo "load $size before $(load_figures "$dir" wine "$before")"
    echo "load $size after $(load_figures "$dir" wine "$after")"
  done
  exit 0
fi

while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --no-wine) wine_too=0; shift ;;
    --base) base_rev=$2; shift 2 ;;
    [0-9]*) sizes+=("$1"); shift ;;
    *) echo "usage: scripts/bench-reader.sh [--runs N] [--no-wine] [--base REV] [SIZE_MB...]" >&2; exit 2 ;;
  esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(30 100 300)

bash "$root/scripts/bootstrap.sh"
base_sources "$root" "$base_rev" bench-reader-base
build_with_base compare-bench

for size in "${sizes[@]}"; do
  if [ ! -e "$documents/$size/then.json" ]; then
    echo "Making a document of about $size MB ..." >&2
    mkdir -p "$documents/$size"
    "$native/bench/compare/compare-bench" make-large "$documents/$size" "$size"
  fi
done

after=$native/bench/compare/compare-bench
before=$base/native/bench/compare/compare-bench
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); median of $runs runs"
echo "before = $base_sha, after = $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD || echo ' with changes')"
echo "Peak memory of a process that loads the document, less that of one that loads none, per byte of the document"

# One table line: SIZE LABEL "PEAK SECONDS"|failed NOTHING_MB
row() {
  local bytes mb
  bytes=$(stat -c %s "$documents/$1/then.json")
  mb=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }')
  if [ "$3" = failed ]; then
    printf '  %7s MB  %-7s  failed (the process did not end well)\n' "$mb" "$2"
    return
  fi
  read -r peak seconds <<<"$3"
  awk -v mb="$mb" -v label="$2" -v peak="$peak" -v s="$seconds" -v none="$4" 'BEGIN {
    printf "  %7s MB  %-7s  peak %7.1f MB, %6.1f MB for the document = %.2f times its size, %6.2f s\n",
      mb, label, peak, peak - none, (peak - none) / mb, s }'
}

# One ratio line: SIZE "PEAK SECONDS"|failed (before) NOTHING_MB "PEAK SECONDS"|failed (after) NOTHING_MB
ratios() {
  if [ "$2" = failed ] || [ "$4" = failed ]; then
    echo "                    after/before: none (a run failed)"
    return
  fi
  local peak_b s_b peak_a s_a
  read -r peak_b s_b <<<"$2"
  read -r peak_a s_a <<<"$4"
  awk -v pb="$peak_b" -v nb="$3" -v sb="$s_b" -v pa="$peak_a" -v na="$5" -v sa="$s_a" 'BEGIN {
    printf "                    after/before: memory for the document %.2f, time %.2f\n",
      (pa - na) / (pb - nb), (sb > 0 ? sa / sb : 0) }'
}

echo " Natively"
none_before=$(nothing_mb "$before")
none_after=$(nothing_mb "$after")
for size in "${sizes[@]}"; do
  b=$(load_figures "$documents/$size" "$before")
  a=$(load_figures "$documents/$size" "$after")
  row "$size" before "$b" "$none_before"
  row "$size" after "$a" "$none_after"
  ratios "$size" "$b" "$none_before" "$a" "$none_after"
done

if [ $wine_too = 1 ]; then
  figures=$("$root/scripts/with-wine.sh" bash "$0" --under-wine "$runs" \
    "$base/win32/bench/compare/compare-bench.exe" "$win32/bench/compare/compare-bench.exe" "${sizes[@]}")
  echo " Under Wine (32-bit process)"
  none_before=$(sed -n 's/^nothing before //p' <<<"$figures")
  none_after=$(sed -n 's/^nothing after //p' <<<"$figures")
  for size in "${sizes[@]}"; do
    b=$(sed -n "s/^load $size before //p" <<<"$figures")
    a=$(sed -n "s/^load $size after //p" <<<"$figures")
    row "$size" before "$b" "$none_before"
    row "$size" after "$a" "$none_after"
    ratios "$size" "$b" "$none_before" "$a" "$none_after"
  done
fi
