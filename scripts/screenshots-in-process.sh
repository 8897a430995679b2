#!/usr/bin/env bash
# Screenshots that GUI tests take of real windows in-process under Wine, as
# PNGs: graph windows (eleven slices, one slice, zero-value slices) in
# shots/graph/, the search window, the help contents, a help popup, the
# About box and the tip of a cut cell in shots/items/, the main window, the search window and a
# graph on a tree of names in several scripts in shots/names/, and the Change
# column of a comparison by type and by folder in shots/compare/, and the
# drill-downs (Show Folders, Show Types, the one within the other, a graph of
# one) in shots/drill/, and the main window with folders starting with '.'
# left out and surveyed, status bar and On Disk column, in shots/survey/.
#   scripts/screenshots-in-process.sh
# PLINKARD_BUILD names the cross build to use (default: build/win32).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLINKARD_BUILD:-$root/build/win32}

bash "$root/scripts/bootstrap.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build" --target gui_tests >/dev/null

# The tests save BMPs into the Windows path named by PLINKARD_SHOTS.
take() {
  local shots=$root/shots/$1 filter=$2
  mkdir -p "$shots"
  rm -f "$shots"/*.bmp "$shots"/*.png
  PLINKARD_SHOTS='Z:'$(echo "$shots" | tr / '\\') \
    "$root/scripts/with-wine.sh" wine "$build/tests/gui_tests.exe" --gtest_filter="$filter" >/dev/null
  for bmp in "$shots"/*.bmp; do
    [ -e "$bmp" ] || continue
    convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
  ls -1 "$shots"/*.png
}

take graph 'GraphScreenshotTest.*'
take items 'ItemCommands.Find*:HelpLayer.Popup*:HelpLayer.Contents*:AboutBox.Closes*:ResultsListInputTest.ACell*'
take names 'WindowAndReport.Rows*:ItemCommands.Names*:NamesOnScreen.*'
take compare 'CompareWindow.Saved*'
take drill 'DrillDownTest.ShowFolders*:DrillDownTest.ShowTypes*'
take survey 'MainWindowDotFoldersTest.*'
