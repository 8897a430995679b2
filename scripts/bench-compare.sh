#!/usr/bin/env bash
# Comparing two saved surveys of 20,000 folders and 500 types, natively and
# under Wine: the time to load one document beside the whole comparison
# (both loaded, paired, sorted and written as JSON), its steps, the report
# command doing the same, and the peak memory of a process that loads one
# document against one that compares two.
# Prints figures and the targets; it asserts nothing.
#   scripts/bench-compare.sh [RUNS]    (median of RUNS runs, default 5)
# The two documents are made once in /tmp and reused.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
documents=${PLINKARD_COMPARE_BENCH_DIR:-/tmp/plinkard-compare-bench}
runs=${1:-5}
native=$root/build/bench-native
win32=$root/build/bench-win32

. "$root/scripts/bench-lib.sh"

# One line of figures from a run of the benchmark program: KEY=VALUE lines.
get() { sed -n "s/^$1=//p" <<<"$2" | tr -d '\r'; }

if [ "${1:-}" = "--under-wine" ]; then
  runs=$2
  windocs=$(winepath -w "$documents")
  wineserver -p 2>/dev/null || true # one wineserver for every run
  bench=$win32/bench/compare/compare-bench.exe
  wine "$bench" time "$windocs" "$runs" 2>/dev/null | tr -d '\r'
  for what in none load compare; do
    echo "peak_${what}_mb=$(get peak_mb "$(wine "$bench" memory "$what" "$windocs" 2>/dev/null)")"
  done
  echo "report_s=$(median wine "$win32/report/plinkard-report.exe" --compare "$windocs\\then.json" \
    "$windocs\\now.json" --view all --format json)"
  exit 0
fi

bash "$root/scripts/bootstrap.sh"
echo "Building (Release) ..." >&2
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" --target compare-bench plinkard-report >/dev/null
cmake -S "$root" -B "$win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$win32" --target compare-bench plinkard-report >/dev/null

if [ ! -e "$documents/now.json" ]; then
  mkdir -p "$documents"
  "$native/bench/compare/compare-bench" make "$documents"
fi

figures=$("$native/bench/compare/compare-bench" time "$documents" "$runs")
for what in none load compare; do
  figures+=$'\n'"peak_${what}_mb=$(get peak_mb "$("$native/bench/compare/compare-bench" memory "$what" "$documents")")"
done
figures+=$'\n'"report_s=$(median "$native/report/plinkard-report" --compare "$documents/then.json" \
  "$documents/now.json" --view all --format json)"
echo "Running under Wine ..." >&2
wine_figures=$("$root/scripts/with-wine.sh" bash "$0" --under-wine "$runs")

report() {
  local name=$1 f=$2 target=$3 one adds
  printf '%s (median of %s runs, warm cache)\n' "$name" "$runs"
  printf '  load one document                  %6.3f s\n' "$(get load_one_s "$f")"
  printf '  compare two documents              %6.3f s   (target <= %s; %.2f of it)\n' \
    "$(get compare_two_s "$f")" "$target" "$(ratio "$(get compare_two_s "$f")" "$target")"
  printf '    of which: load both %.3f, pair %.3f, sort %.3f, write JSON %.3f\n' "$(get compare_load_both_s "$f")" \
    "$(get compare_pair_s "$f")" "$(get compare_sort_s "$f")" "$(get compare_json_s "$f")"
  printf '  plinkard-report --compare A B      %6.3f s   (whole process, --view all --format json)\n' "$(get report_s "$f")"
  one=$(awk -v a="$(get peak_load_mb "$f")" -v b="$(get peak_none_mb "$f")" 'BEGIN { printf "%.1f", a - b }')
  adds=$(awk -v a="$(get peak_compare_mb "$f")" -v b="$(get peak_load_mb "$f")" 'BEGIN { printf "%.1f", a - b }')
  printf '  peak memory: nothing %s MB, one document loaded %s MB, comparing %s MB\n' \
    "$(get peak_none_mb "$f")" "$(get peak_load_mb "$f")" "$(get peak_compare_mb "$f")"
  printf '  one document takes %s MB; the comparison adds %s MB to it   (target: adds <= one document; %.2f of it)\n' \
    "$one" "$adds" "$(ratio "$adds" "$one")"
}

printf 'Documents: %s (%s folders by folder, 500 types, 100 root folders; %s bytes each)\n\n' \
  "$documents" "$(get folder_rows "$figures")" "$(stat -c %s "$documents/then.json")"
report "Natively" "$figures" 0.5
echo
report "Under Wine" "$wine_figures" 2
