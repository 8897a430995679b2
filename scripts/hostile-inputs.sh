#!/usr/bin/env bash
# What the report does with input made to mislead or hurt it: damaged saved
# surveys, files that are no saved survey, names that would drive a
# terminal, stop signals, output that cannot be written, and (under Wine)
# the Windows command lines. Prints one line per input: the exit code and
# the first line of what it said on stderr. Asserts nothing: the tests do.
#   scripts/hostile-inputs.sh [--no-wine]
# Uses build/native (and build/win32), building the report if needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
wine_too=1
[ "${1:-}" = "--no-wine" ] && wine_too=0

# Inside the virtual display: the Windows command lines.
if [ "${1:-}" = "--under-wine" ]; then
  exe=$2 work=$3
  wine_path=$(winepath -w "$work/tree")
  shown() { # LABEL ARGS...
    local label=$1 rc=0
    shift
    wine "$exe" "$@" >"$work/out" 2>"$work/err" || rc=$?
    printf '  %-44s exit %s  %s\n' "$label" "$rc" "$(cat "$work/err" "$work/out" | tr -d '\r' | head -n 1)"
  }
  # LABEL ARGS...: the first row of the folder view, in tsv.
  first_row() {
    local label=$1 rc=0
    shift
    wine "$exe" --format tsv --view folder "$@" >"$work/out" 2>"$work/err" || rc=$?
    printf '  %-44s exit %s  %s\n' "$label" "$rc" "$(tr -d '\r' <"$work/out" | sed -n 2p)$([ "$rc" = 0 ] || head -n 1 "$work/err")"
  }
  first_row "/ROOT (a root that begins with /)" "$work/tree"
  first_row "Z:\\...\\tree. (a trailing dot)" "$wine_path."
  first_row "Z:\\...\\tree... (trailing dots)" "$wine_path..."
  shown "-z (an unknown option)" -z "$wine_path"
  shown "/? (help)" "/?"
  shown "--compare NUL" --compare NUL "$wine_path"
  shown "--compare of a damaged document" --compare "$(winepath -w "$work/damaged/bytes-negative.json")" "$wine_path"
  exit 0
fi

cmake -S "$root" -B "$root/build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/native" --target plinkard-report >/dev/null
report=$root/build/native/report/plinkard-report
work=$(mktemp -d /tmp/plinkard-hostile.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/sub" "$work/damaged"
printf 'hello' >"$work/tree/a.txt"
printf 'x%.0s' $(seq 2000) >"$work/tree/sub/b.png"
"$report" --quiet --save "$work/good.json" "$work/tree" >/dev/null

# Each damaged document: a name, and a change to the good one (python).
python3 - "$work/good.json" "$work/damaged" <<'PY'
import json, sys
good = open(sys.argv[1]).read()
doc = json.loads(good)
out = sys.argv[2]
def put(name, pointer, raw):
    d = json.loads(good)
    parts = pointer.strip("/").split("/")
    at = d
    for p in parts[:-1]:
        at = at[int(p)] if isinstance(at, list) else at[p]
    last = parts[-1]
    if isinstance(at, list): at[int(last)] = "@value@"
    else: at[last] = "@value@"
    text = json.dumps(d, indent=2).replace('"@value@"', raw, 1)
    open(f"{out}/{name}.json", "w").write(text)
cases = [
    ("bytes-negative", "/views/type/0/bytes", "-1000"),
    ("files-negative", "/views/folder/0/files", "-3"),
    ("files-2^32", "/views/folder/0/files", "4294967296"),
    ("bytes-1e30", "/totals/bytes", "1e30"),
    ("bytes-2^64", "/totals/bytes", "18446744073709551616"),
    ("files-fraction", "/views/type/0/files", "2.7"),
    ("format-4294967297", "/format", "4294967297"),
    ("format-1.9", "/format", "1.9"),
    ("format-0", "/format", "0"),
    ("format-3", "/format", "3"),
    ("capacity-negative", "/capacity", "-5"),
    ("capacity-fraction", "/capacity", "0.5"),
    ("free-negative", "/free", "-1"),
    ("seconds-negative", "/totals/seconds", "-2"),
    ("repeatedLinks-fraction", "/totals/repeatedLinks", "0.5"),
    ("started-2026-02-31", "/started", '"2026-02-31T00:00:00Z"'),
    ("finished-second-60", "/finished", '"2026-12-31T23:59:60Z"'),
    ("errors-object", "/errors", "{}"),
    ("nameBytes-blanks", "/views/folder/0/name", '"x", "nameBytes": " 1 2"'),
    ("nameBytes-odd", "/views/folder/0/name", '"x", "nameBytes": "78f"'),
    ("nameBytes-not-hex", "/views/folder/0/name", '"x", "nameBytes": "zz"'),
    ("nameBytes-NUL", "/views/folder/0/name", '"x\\u0000", "nameBytes": "7800"'),
    ("shareOfTotal-1.5", "/views/type/0/shareOfTotal", "1.5"),
]
for c in cases: put(*c)
# A key given twice, the last one changed.
open(f"{out}/files-twice.json", "w").write(good.replace('"files": ', '"files": 1, "files": ', 1))
open(f"{out}/cut-short.json", "w").write(good[: len(good) // 2])
open(f"{out}/deep-nesting.json", "w").write('{"format": 1, "totals": ' + "[" * 100000)
PY

# LABEL ARGS...: the report's exit code and first line on stderr.
shown() {
  local label=$1 rc=0 first
  shift
  "$report" "$@" >/dev/null 2>"$work/err" || rc=$?
  first=$(head -n 1 "$work/err")
  printf '  %-44s exit %s  %s\n' "$label" "$rc" "${first//$work/WORK}"
}

echo "Damaged saved surveys (--compare DOC WORK/tree)"
for doc in "$work"/damaged/*.json; do
  shown "$(basename "$doc" .json)" --compare "$doc" "$work/tree"
done

echo "Files that are no saved survey (each answered at once)"
mkfifo "$work/pipe.json"
mkdir "$work/folder.json"
truncate -s $((2 * 1024 * 1024 * 1024 + 1)) "$work/huge.json"
for doc in /dev/zero /dev/urandom "$work/pipe.json" "$work/folder.json" "$work/huge.json"; do
  shown "$(basename "$doc")" --compare "$doc" "$work/tree"
done

echo "Checked before the survey or before anything is written (--save WORK/saved.json kept)"
printf 'saved before' >"$work/saved.json"
shown "--type 'No Such Type'" --view folder --type "No Such Type" --save "$work/saved.json" "$work/tree"
shown "--folder missing" --folder missing --save "$work/saved.json" "$work/tree"
shown "--folder .hidden (met only by the survey)" --folder .hidden --save "$work/saved.json" "$work/tree"
shown "--save /dev/null (no regular file)" --save /dev/null "$work/tree"
echo "    WORK/saved.json now holds: $(cat "$work/saved.json")"

echo "Names that would drive a terminal (a folder ESC ] 0 ; pwned BEL ESC [ 2 J)"
mkdir "$work/tree/$(printf '\033]0;pwned\007\033[2J')"
for format in table csv; do
  printf '  %-44s %s\n' "--format $format into a pipe" \
    "$("$report" --quiet --format $format --view folder "$work/tree" 2>/dev/null | grep -a -m 1 pwned | cat -v | cut -c1-60)"
done
printf '  %-44s %s\n' "--format csv on a terminal" "$(python3 -c '
import os, pty, sys
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], [sys.argv[1], "--quiet", "--format", "csv", "--view", "folder", sys.argv[2]])
out = b""
while True:
    try: chunk = os.read(fd, 65536)
    except OSError: break
    if not chunk: break
    out += chunk
os.waitpid(pid, 0)
print([l for l in out.decode("utf-8", "replace").splitlines() if "pwned" in l][0][:60])
' "$report" "$work/tree" | cat -v)"
rmdir "$work/tree/$(printf '\033]0;pwned\007\033[2J')"

echo "Stop signals during a survey of a slow tree, and output not written"
for signal in TERM HUP INT; do
  rc=0
  # The whole file system, /proc and all, is not surveyed in half a second.
  timeout --preserve-status -s "$signal" 0.5 "$report" --quiet --threads 1 --save "$work/saved.json" / >/dev/null 2>"$work/err" || rc=$?
  printf '  %-44s exit %s  %s\n' "SIG$signal" "$rc" "$(grep -v 'access denied' "$work/err" | head -n 1)"
done
echo "    WORK/saved.json now holds: $(cat "$work/saved.json")"
rc=0
"$report" --quiet "$work/tree" >/dev/full 2>"$work/err" || rc=$?
printf '  %-44s exit %s  %s\n' "stdout to /dev/full" "$rc" "$(head -n 1 "$work/err")"
shown "--save into /proc" --quiet --save /proc/plinkard.json "$work/tree"

if [ $wine_too = 1 ]; then
  cmake -S "$root" -B "$root/build/win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$root/build/win32" --target plinkard-report >/dev/null
  echo "The Windows report under Wine"
  "$root/scripts/with-wine.sh" bash "$0" --under-wine "$root/build/win32/report/plinkard-report.exe" "$work" |
    sed "s|$(printf '%s' "$work")|WORK|g"
fi
