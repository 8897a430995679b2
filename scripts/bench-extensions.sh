#!/usr/bin/env bash
# A folder of files that all have different extensions, side by side with a
# folder of as many files of one extension, in one run:
#   natively, 100,000 files each (target: distinct within 2x of one);
#   under Wine, 5,000 and 20,000 files each, the extra time per distinct
#   extension against the shell's own cost of one type-name lookup.
# Prints figures and ratios; it asserts nothing.
#   scripts/bench-extensions.sh [RUNS]   (median of RUNS timed runs, default 5)
# The trees are made once in /tmp and reused. PLINKARD_NATIVE_REPORT may name
# another native report to time, such as an older build's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
trees=${PLINKARD_EXTENSIONS_TREES:-/tmp/plinkard-bench-extensions}
runs=${1:-5}
native=$root/build/bench-native
win32=$root/build/bench-win32
report=${PLINKARD_NATIVE_REPORT:-$native/report/plinkard-report}

. "$root/scripts/bench-lib.sh"

# Inside the virtual display with a ready prefix: the Windows report and the
# shell's lookups for each size.
if [ "${1:-}" = "--under-wine" ]; then
  runs=$2
  shift 2
  wineserver -p 2>/dev/null || true # stays up between the runs
  for count in "$@"; do
    echo "distinct_$count=$(median wine "$win32/report/plinkard-report.exe" --format tsv "$(winepath -w "$trees/distinct-$count")")"
    echo "one_$count=$(median wine "$win32/report/plinkard-report.exe" --format tsv "$(winepath -w "$trees/one-$count")")"
    echo "lookup_$count=$(wine "$win32/bench/types/type-lookups.exe" "$count" 2>/dev/null | tr -d '\r' | awk '{ print $(NF-2) }')"
  done
  exit 0
fi

# One folder of COUNT empty files: "file0000001.e0000001", ... or all ".dat".
make_folder() {
  local folder=$1 count=$2 distinct=$3
  [ -e "$folder.complete" ] && return 0
  rm -rf "$folder"
  python3 - "$folder" "$count" "$distinct" <<'PY'
import os, sys
folder, count, distinct = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1"
os.makedirs(folder)
for i in range(count):
    open(os.path.join(folder, "file%07d.%s" % (i, "e%07d" % i if distinct else "dat")), "wb").close()
PY
  touch "$folder.complete"
}

bash "$root/scripts/bootstrap.sh"
native_count=100000
wine_counts=(5000 20000)
for count in "$native_count" "${wine_counts[@]}"; do
  make_folder "$trees/distinct-$count" "$count" 1
  make_folder "$trees/one-$count" "$count" 0
done

echo "Building (Release) ..." >&2
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" --target plinkard-report >/dev/null
cmake -S "$root" -B "$win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$win32" --target plinkard-report type-lookups >/dev/null

distinct=$(median "$report" --format tsv "$trees/distinct-$native_count")
one=$(median "$report" --format tsv "$trees/one-$native_count")

echo "Running under Wine ..." >&2
wine_figures=$("$root/scripts/with-wine.sh" bash "$0" --under-wine "$runs" "${wine_counts[@]}")
get() { sed -n "s/^$1=//p" <<<"$wine_figures"; }

printf 'Median of %s runs, warm cache; report: %s\n\n' "$runs" "$report"
printf 'Native, %s files in one folder\n' "$native_count"
printf '  every extension distinct   %7.3f s\n' "$distinct"
printf '  all of one extension       %7.3f s   distinct / one = %s (target <= 2)\n' "$one" "$(ratio "$distinct" "$one")"
for count in "${wine_counts[@]}"; do
  d=$(get "distinct_$count")
  o=$(get "one_$count")
  lookup=$(get "lookup_$count")
  extra=$(awk -v d="$d" -v o="$o" -v n="$count" 'BEGIN { printf "%.3f\n", (d - o) * 1000 / n }')
  printf '\nUnder Wine, %s files in one folder (plinkard-report.exe, whole processes)\n' "$count"
  printf '  every extension distinct   %7.3f s\n' "$d"
  printf '  all of one extension       %7.3f s   distinct / one = %s\n' "$o" "$(ratio "$d" "$o")"
  printf '  extra per distinct extension  %s ms; one shell lookup by extension %s ms; extra / lookup = %s (target ~1)\n' \
    "$extra" "$lookup" "$(ratio "$extra" "$lookup")"
done
