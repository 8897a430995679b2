#!/usr/bin/env bash
# Runs a command inside a virtual display with a ready Wine prefix of the
# project's own, then stops Wine so that the display can close.
#   scripts/with-wine.sh COMMAND [ARGS...]
# WINEPREFIX may be set to use another prefix (one per concurrent user).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# Only the .NET installer is kept away: with the HTML engine disabled the
# prefix gets no file associations, so the shell names ".txt" "txt file"
# instead of "Text Document".
export WINEDLLOVERRIDES="mscoree="

if [ -z "${PLINKARD_IN_DISPLAY:-}" ]; then
  export PLINKARD_IN_DISPLAY=1
  exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi

mkdir -p "$(dirname "$WINEPREFIX")"
# Preparing the prefix inside the display keeps the first window test fast.
wineboot -i >/dev/null 2>&1 || true
bash "$root/scripts/link-fonts.sh"
rc=0
"$@" || rc=$?
wineserver -k >/dev/null 2>&1 || true
exit $rc
