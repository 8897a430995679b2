#!/usr/bin/env bash
# Screenshots of real graph windows (eleven slices, a single slice, zero-value
# slices), taken by their GUI tests, as PNGs in shots/graph/.
#   scripts/screenshots-graph.sh [BUILD_DIR]   (default: build-graph-win32)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-graph-win32}
export WINEPREFIX=${WINEPREFIX:-/tmp/wineprefix-graph}
shots=$root/shots/graph
mkdir -p "$shots"
rm -f "$shots"/*.bmp "$shots"/*.png

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$build" --target gui_tests >/dev/null

# The tests save BMPs into the Windows path of the shots folder.
PLINKARD_SHOTS='Z:'$(echo "$shots" | tr / '\\') \
  "$root/scripts/with-wine.sh" wine "$build/tests/gui_tests.exe" --gtest_filter='GraphScreenshotTest.*'

for bmp in "$shots"/*.bmp; do
  [ -e "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
ls -1 "$shots"
