#!/usr/bin/env bash
# What keeping the largest files and the ages of the space costs a survey,
# side by side in one run: the same survey (bench/files) with them and
# without them (--bare), in turns so that both meet the same load, natively
# and under Wine, on a tree of 1,000,000 files in 25,001 folders with
# modification times spread over twenty years. Prints the median, min and
# max wall time of RUNS runs of each, the median peak memory of each, and
# the ratios (targets: time <= 1.05, peak memory <= 1.25), and the CPU time
# of all threads of each, which the load of other processes moves less.
# Asserts nothing.
#   scripts/bench-files.sh [--runs N] [--no-wine] [FOLDER...]
# Each FOLDER (such as /usr/share) is measured after the made tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=$root/build/bench-native
win32=$root/build/bench-win32
tree=${PLINKARD_AGE_TREE:-/tmp/plinkard-age-tree}
runs=7
wine_too=1
. "$root/scripts/bench-lib.sh"

# Both surveys RUNS times in turns: "with MEDIAN MIN MAX", "bare ...", then
# the median peak memory of each, "with_mb" and "bare_mb".
#   in_turns RUNNER PROGRAM FOLDER
in_turns() {
  local with=() bare=() with_mb=() bare_mb=() with_cpu=() bare_cpu=() out
  for _ in $(seq "$runs"); do
    out=$($1 "$2" "$3" 2>/dev/null | tr -d '\r')
    with+=("$(sed -n 's/^seconds=//p' <<<"$out")")
    with_mb+=("$(sed -n 's/^peak_mb=//p' <<<"$out")")
    with_cpu+=("$(sed -n 's/^cpu_s=//p' <<<"$out")")
    out=$($1 "$2" --bare "$3" 2>/dev/null | tr -d '\r')
    bare+=("$(sed -n 's/^seconds=//p' <<<"$out")")
    bare_mb+=("$(sed -n 's/^peak_mb=//p' <<<"$out")")
    bare_cpu+=("$(sed -n 's/^cpu_s=//p' <<<"$out")")
  done
  echo "with $(spread_of "${with[@]}")"
  echo "bare $(spread_of "${bare[@]}")"
  echo "with_mb $(first "$(spread_of "${with_mb[@]}")")"
  echo "bare_mb $(first "$(spread_of "${bare_mb[@]}")")"
  echo "with_cpu $(first "$(spread_of "${with_cpu[@]}")")"
  echo "bare_cpu $(first "$(spread_of "${bare_cpu[@]}")")"
  echo "kept $($1 "$2" "$3" 2>/dev/null | tr -d '\r' | sed -n 's/^\(files\|folders\|kept\)=//p' | tr '\n' ' ')"
}

direct() { "$@"; }

if [ "${1:-}" = "--under-wine" ]; then
  runs=$2
  shift 2
  wineserver -p 2>/dev/null || true # stays up between the runs, so none of them pays its start
  for folder in "$@"; do
    echo "== $folder"
    in_turns wine "$win32/bench/files/files-bench.exe" "$(winepath -w "$folder")"
  done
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

bash "$root/scripts/bootstrap.sh" >/dev/null
if [ ! -e "$tree.complete" ]; then
  echo "Making the tree in $tree ..." >&2
  rm -rf "$tree"
  python3 - "$tree" <<'PY'
import os, random, sys, time
root = sys.argv[1]
extensions = ["txt", "TXT", "c", "h", "html", "png", "jpg", "json", "xml", "py", "js", "css", "o", "gz", "pdf",
              "ini", "md", "Makefile", "", "tar.gz"]
rnd = random.Random(3)
now = time.time()
os.mkdir(root)
for a in range(50):
    top = os.path.join(root, "d%03d" % a)
    os.mkdir(top)
    folders = [top] + [os.path.join(top, "s%03d" % b) for b in range(499)]
    for folder in folders[1:]:
        os.mkdir(folder)
    for folder in folders:
        for f in range(40):
            extension = rnd.choice(extensions)
            path = os.path.join(folder, "file%02d" % f + ("." + extension if extension else ""))
            with open(path, "wb"):
                pass
            os.truncate(path, rnd.randint(0, 200000))
            t = now - rnd.random() ** 2 * 20 * 365 * 86400  # more of the new than of the old
            os.utime(path, (t, t))
PY
  touch "$tree.complete"
fi

echo "Building (Release) ..." >&2
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" --target files-bench >/dev/null
if [ "$wine_too" = 1 ]; then
  cmake -S "$root" -B "$win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$win32" --target files-bench >/dev/null
fi

print() { # TITLE FIGURES
  local with bare with_mb bare_mb
  with=$(sed -n 's/^with //p' <<<"$2")
  bare=$(sed -n 's/^bare //p' <<<"$2")
  with_mb=$(sed -n 's/^with_mb //p' <<<"$2")
  bare_mb=$(sed -n 's/^bare_mb //p' <<<"$2")
  printf '%s (files, folders, largest kept: %s)\n' "$1" "$(sed -n 's/^kept //p' <<<"$2")"
  printf '  with the largest files and ages   %6.3f s (min %s, max %s)   peak %s MB\n' \
    "$(first "$with")" "$(cut -d' ' -f2 <<<"$with")" "$(cut -d' ' -f3 <<<"$with")" "$with_mb"
  printf '  without them                      %6.3f s (min %s, max %s)   peak %s MB\n' \
    "$(first "$bare")" "$(cut -d' ' -f2 <<<"$bare")" "$(cut -d' ' -f3 <<<"$bare")" "$bare_mb"
  printf '  ratio: time %s (target <= 1.05), peak memory %s (target <= 1.25)\n' \
    "$(ratio "$(first "$with")" "$(first "$bare")")" "$(ratio "$with_mb" "$bare_mb")"
  printf '  CPU time of all threads: %s s against %s s, ratio %s (less moved by the load of others)\n' \
    "$(sed -n 's/^with_cpu //p' <<<"$2")" "$(sed -n 's/^bare_cpu //p' <<<"$2")" \
    "$(ratio "$(sed -n 's/^with_cpu //p' <<<"$2")" "$(sed -n 's/^bare_cpu //p' <<<"$2")")"
}

all=("$tree" "${folders[@]}")
echo "Median of $runs runs in turns, warm cache, after one warm-up run of each"
for folder in "${all[@]}"; do
  "$native/bench/files/files-bench" "$folder" >/dev/null 2>&1 || true
  "$native/bench/files/files-bench" --bare "$folder" >/dev/null 2>&1 || true
  print "Native: $folder" "$(in_turns direct "$native/bench/files/files-bench" "$folder")"
done
if [ "$wine_too" = 1 ]; then
  echo "Running under Wine ..." >&2
  figures=$("$root/scripts/with-wine.sh" bash "$0" --under-wine "$runs" "${all[@]}")
  for folder in "${all[@]}"; do
    print "Under Wine: $folder" "$(awk -v f="== $folder" '$0 == f { on = 1; next } /^== / { on = 0 } on' <<<"$figures")"
  done
fi
