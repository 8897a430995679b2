#!/usr/bin/env bash
# Screenshots of the search window with results, the help contents, a help
# popup and the About box, taken by their GUI tests, as PNGs in shots/items/.
#   scripts/screenshots-items.sh [BUILD_DIR [TARGET]]
# (defaults: build-items-win32 and gui_tests)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-items-win32}
target=${2:-gui_tests}
export WINEPREFIX=${WINEPREFIX:-/tmp/wineprefix-items}
shots=$root/shots/items
mkdir -p "$shots"
rm -f "$shots"/*.bmp "$shots"/*.png

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$build" --target "$target" >/dev/null
exe=$(find "$build" -name "$target.exe" | head -n 1)

# The tests save BMPs into the Windows path of the shots folder.
PLINKARD_SHOTS='Z:'$(echo "$shots" | tr / '\\') \
  "$root/scripts/with-wine.sh" wine "$exe" \
  --gtest_filter='ItemCommands.Find*:HelpLayer.Popup*:HelpLayer.Contents*:AboutBox.Closes*'

for bmp in "$shots"/*.bmp; do
  [ -e "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
ls -1 "$shots"
