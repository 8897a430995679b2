# Timing helpers of the benchmark scripts (sourced, not run). `median` reads
# the caller's $runs.

# Wall time of a command in seconds, to the millisecond.
elapsed() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) / 1e9 }'
}

# Median wall time of $runs runs after one warm-up run.
median() { spread "$@" | cut -d' ' -f1; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", a / b }'; }

# Makes a benchmark tree once (reused while "$tree.complete" exists): TOPS
# folders under the root, SUBS folders in each, FILES sparse files of random
# sizes up to MAXSIZE bytes in every one of them, extensions drawn from the
# rest of the arguments ("" for a name without one).
#   make_tree TREE TOPS SUBS FILES MAXSIZE SEED EXTENSION...
make_tree() {
  local tree=$1
  [ -e "$tree.complete" ] && return 0
  echo "Making the tree in $tree ..." >&2
  rm -rf "$tree"
  python3 - "$@" <<'PY'
import os, random, sys
root, tops, subs, files, maxsize, seed = sys.argv[1], *map(int, sys.argv[2:7])
extensions = sys.argv[7:]
rnd = random.Random(seed)
os.mkdir(root)
for a in range(tops):
    top = os.path.join(root, "d%03d" % a)
    os.mkdir(top)
    folders = [top]
    for b in range(subs):
        sub = os.path.join(top, "s%03d" % b)
        os.mkdir(sub)
        folders.append(sub)
    for folder in folders:
        for f in range(files):
            extension = rnd.choice(extensions)
            path = os.path.join(folder, "file%02d" % f + ("." + extension if extension else ""))
            with open(path, "wb"):
                pass
            os.truncate(path, rnd.randint(0, maxsize))
PY
  touch "$tree.complete"
}

# "MEDIAN MIN MAX" of the figures given.
spread_of() {
  printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)], a[1], a[NR] }'
}

# The median of a "MEDIAN MIN MAX".
first() { echo "${1%% *}"; }

# "MEDIAN MIN MAX" wall seconds of $runs runs after one warm-up run.
spread() {
  local times=() t
  "$@" >/dev/null 2>&1 || true
  for _ in $(seq "$runs"); do
    t=$(elapsed "$@")
    times+=("$t")
  done
  spread_of "${times[@]}"
}

# Inside the virtual display: the whole survey in the real main window
# (walk and fill, in-process, bench/window) and the Windows report's whole
# process, RUNS times in turns so that both meet the same load. Prints
# "window MEDIAN MIN MAX" and "report_paired MEDIAN MIN MAX".
#   window_and_report_in_turns WIN32_BUILD WINDOWS_PATH RUNS
window_and_report_in_turns() {
  local window=() report=()
  for _ in $(seq "$3"); do
    window+=("$(wine "$1/bench/window/window-bench.exe" --survey-only "$2" 1 2>/dev/null | tr -d '\r' |
      sed -n 's/^survey_s=//p')")
    report+=("$(elapsed wine "$1/report/plinkard-report.exe" --format tsv "$2")")
  done
  echo "window $(spread_of "${window[@]}")"
  echo "report_paired $(spread_of "${report[@]}")"
}

# Peak resident memory of one run of a command, in MB.
peak_mb() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { printf "%.1f\n", $2 / 1024 }'
}

# The sources of revision REV of the checkout ROOT, extracted once into
# build/NAME/SHA/src (no worktree, nothing else of the checkout touched).
# Sets base_sha and base (the folder that holds src/ and the base's builds).
base_sources() { # ROOT REV NAME
  base_sha=$(git -C "$1" rev-parse --short "$2^{commit}")
  base=$1/build/$3/$base_sha
  if [ ! -e "$base/src.complete" ]; then
    rm -rf "$base"
    mkdir -p "$base/src"
    git -C "$1" archive "$base_sha" | tar -x -C "$base/src"
    touch "$base/src.complete"
  fi
}

# Release builds of TARGET... in this tree ($native, and $win32 for Windows)
# and in the base's sources from base_sources ($base/native, $base/win32);
# the Windows builds only when $wine_too is 1. Needs $root.
build_with_base() {
  echo "Building (Release): this tree and $base_sha ..." >&2
  local build
  for build in "$root:$native" "$base/src:$base/native"; do
    cmake -S "${build%%:*}" -B "${build#*:}" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "${build#*:}" -j "$(nproc)" --target "$@" >/dev/null
  done
  [ "$wine_too" = 1 ] || return 0
  for build in "$root:$win32" "$base/src:$base/win32"; do
    cmake -S "${build%%:*}" -B "${build#*:}" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
    cmake --build "${build#*:}" -j "$(nproc)" --target "$@" >/dev/null
  done
}

# One line of figures: LABEL and "MEDIAN MIN MAX", in seconds or megabytes.
s_row() {
  read -r m lo hi <<<"$2"
  printf '  %-44s %7.3f s  (%.3f-%.3f)\n' "$1" "$m" "$lo" "$hi"
}
mb_row() {
  read -r m lo hi <<<"$2"
  printf '  %-44s %7.1f MB (%.1f-%.1f)\n' "$1" "$m" "$lo" "$hi"
}
