#!/usr/bin/env bash
# Runs Plinkard on a folder (default: your home folder).
#   scripts/run.sh [FOLDER]
# With a display, opens the real window under Wine on that folder; without
# one, says so and prints the same survey as a report instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-$HOME}
[ -d "$folder" ] || { echo "run: not a folder: $folder" >&2; exit 2; }
folder=$(cd "$folder" && pwd)
bash "$root/scripts/bootstrap.sh"

build_native() {
  cmake -S "$root" -B "$root/build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build/native" --target plinkard-report >/dev/null
}

if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display here (DISPLAY is not set): printing the report of $folder instead" >&2
  build_native
  exec "$root/build/native/report/plinkard-report" "$folder"
fi

cmake -S "$root" -B "$root/build/win32" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$root/build/win32" --target Plinkard >/dev/null
export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# Only the .NET installer is kept away: with the HTML engine disabled the
# prefix gets no file associations, so the shell names ".txt" "txt file"
# instead of "Text Document".
export WINEDLLOVERRIDES="mscoree="
winfolder=$(winepath -w "$folder" 2>/dev/null)
bash "$root/scripts/link-fonts.sh"
# Plinkard takes its whole command line as the path, quotes included, and Wine
# quotes an argument with blanks: such a folder goes by its short name.
case "$winfolder" in
  *[[:space:]]*) winfolder=$(winepath -s "$winfolder" 2>/dev/null) ;;
esac
exec wine "$root/build/win32/app/Plinkard.exe" "$winfolder"
