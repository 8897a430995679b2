#!/usr/bin/env bash
# How soon a stopped survey ends, on a tree of 60,000 folders (made once in
# /tmp and reused):
# - in the real main window under Wine in a virtual display: Cancel, Esc, the
#   progress dialog's close box and the main window's close, as the walk
#   begins and half a second into it, to the rows counted on screen (or the
#   window gone); once with Wine's wait for a window manager that Xvfb
#   does not have (as Plinkard.exe runs there), once without it;
# - Ctrl-C in the report command early in the walk, natively and
#   under Wine, to its exit.
# Prints figures; it asserts nothing.
#   scripts/bench-cancel.sh [RUNS]    (median of RUNS runs, default 3)
# WINEPREFIX may name the Wine prefix; PLINKARD_BUILD the Windows build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${PLINKARD_CANCEL_BENCH_TREE:-/tmp/plinkard-cancel-bench-tree}
build=${PLINKARD_BUILD:-$root/build/bench-win32}
native=$root/build/native
runs=${1:-3}

. "$root/scripts/bench-lib.sh"

# Ctrl-C to the command given, `delay` seconds after its progress line first
# shows the word `phase`; prints the seconds from the signal to its exit and
# its exit code. The command's standard error is a terminal, so the line is
# drawn.
ctrl_c_after() {
  python3 - "$@" <<'PY'
import os, pty, re, select, signal, subprocess, sys, time
phase, delay, cmd = sys.argv[1].encode(), float(sys.argv[2]), sys.argv[3:]
# Wine's console draws through escape sequences, even between the words.
escapes = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")
master, slave = pty.openpty()
child = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=slave,
                         preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
os.close(slave)
seen, screen = None, b""
while child.poll() is None:
    ready, _, _ = select.select([master], [], [], 0.005)
    if ready:
        try:
            screen += os.read(master, 65536)
        except OSError:
            pass
    if seen is None and phase in escapes.sub(b"", screen):
        seen = time.monotonic()
    if seen is not None and time.monotonic() - seen >= delay:
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        child.wait()
        print("%.3f %d" % (time.monotonic() - sent, child.returncode))
        sys.exit(0)
print("ended before the signal (exit %d)" % child.returncode)
PY
}

if [ "${1:-}" = "--under-wine" ]; then
  runs=$2
  wintree=$(winepath -w "$tree")
  wineserver -p 2>/dev/null || true # one wineserver for every run
  wine "$build/bench/cancel/cancel-bench.exe" "$wintree" "$runs" 2>/dev/null | tr -d '\r'
  cp "$build/bench/cancel/cancel-bench.exe" "$build/bench/cancel/cancel-bench-unmanaged.exe"
  wine "$build/bench/cancel/cancel-bench-unmanaged.exe" "$wintree" "$runs" --unmanaged 2>/dev/null | tr -d '\r'
  for _ in $(seq "$runs"); do
    echo "report_wine $(ctrl_c_after searched 0.5 wine "$build/report/plinkard-report.exe" --format tsv "$wintree")"
  done
  exit 0
fi

bash "$root/scripts/bootstrap.sh"
make_tree "$tree" 300 199 1 4096 7 txt ini log ""

echo "Building (Release) ..." >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build" --target cancel-bench plinkard-report >/dev/null
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$native" --target plinkard-report >/dev/null

printf 'Tree: %s, %s folders; median of %s runs\n\n' "$tree" "$(find "$tree" -type d | wc -l)" "$runs"
echo "Ctrl-C in the report, 0.1 s into the walk, natively (seconds to exit, exit code):"
for _ in $(seq "$runs"); do
  echo "  $(ctrl_c_after searched 0.1 "$native/report/plinkard-report" --format tsv "$tree")"
done

echo "Running under Wine ..." >&2
figures=$("$root/scripts/with-wine.sh" bash "$0" --under-wine "$runs")
echo
echo "The main window under Wine (from the press; the end is the rows counted on screen, or the window gone):"
awk '/^windows_managed$/ { print "  with Wine waiting for a window manager (as Plinkard.exe under Xvfb):"; next }
     /^windows_unmanaged$/ { print "  without that wait (the program'"'"'s own part):"; next }
     /^report_wine / { next }
     { print "    " $0 }' <<<"$figures"
echo
echo "Ctrl-C in the report under Wine, 0.5 s into the walk (seconds to exit, exit code):"
sed -n 's/^report_wine /  /p' <<<"$figures"
