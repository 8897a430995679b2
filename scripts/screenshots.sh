#!/usr/bin/env bash
# Runs the real Plinkard.exe under Wine in a virtual display on fixture trees
# and saves PNGs of what it shows in shots/: the main window in each view,
# maximised and restored, the File, Edit and View menus, the context menu of
# each kind of view, Show Folders and Show Types with the View menu's Back,
# the note that F1 shows in a menu, the Save As dialog, a
# survey saved, changed and compared (the Compare dialog and the Change column
# in each view), a graph of many slices, the folder view of a tree named in
# several scripts, and the progress dialog, with the focus on its Cancel,
# during a survey. Everything is done with the keys and
# the mouse, as a user would. BMPs that the GUI tests saved there are
# converted too.
#   scripts/screenshots.sh
# PLINKARD_BUILD names the cross build to use (default: build/win32).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLINKARD_BUILD:-$root/build/win32}
shots=$root/shots

if [ -z "${PLINKARD_IN_DISPLAY:-}" ]; then
  bash "$root/scripts/bootstrap.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$build" --target Plinkard >/dev/null
  exec "$root/scripts/with-wine.sh" "$0" "$@"
fi

mkdir -p "$shots"
# Short names, so that the folder column shows whole paths.
work=$(mktemp -d /tmp/pkXXXX)
# With this setting Wine draws the program's title bars and borders itself
# (no window manager runs here), so an active caption shows which window has
# the keys. It is read when the program starts; the prefix is left without it.
frames='HKCU\Software\Wine\AppDefaults\Plinkard.exe\X11 Driver'
frames_on() { wine reg add "$frames" /v Managed /d N /f >/dev/null 2>&1; }
frames_off() { wine reg delete "$frames" /f >/dev/null 2>&1 || true; }
trap 'frames_off; rm -rf "$work"' EXIT

# A small tree that reads well, and a large one that keeps the dialog up.
small=$work/S
mkdir -p "$small"/{Documents/Letters,Pictures/2019,Music,".cache"}
truncate -s 3000 "$small"/Documents/{report,notes,todo}.txt
truncate -s 12000 "$small"/Documents/Letters/{bank,school}.txt
truncate -s 45000 "$small"/Documents/budget.csv
truncate -s 150000 "$small"/Pictures/2019/{beach,hills}.jpg
truncate -s 90000 "$small"/Pictures/sketch.png
truncate -s 4000000 "$small"/Music/{song,tune}.mp3
truncate -s 700 "$small"/index.html
truncate -s 2000 "$small"/setup.ini
truncate -s 99 "$small"/README
truncate -s 5000 "$small"/.cache/ignored.txt
# Names in several scripts, under a root named in Japanese, given on the
# command line as a user would.
names=$work/名前
mkdir -p "$names"/{日本/東京,café,Ελληνικά,Русский,$'e\u0301cole'}
truncate -s 4000 "$names"/日本/東京/地図.png
truncate -s 300 "$names"/日本/メモ.txt
truncate -s 1200 "$names"/café/menu.txt
truncate -s 2500 "$names"/Ελληνικά/αλφάβητο.txt
truncate -s 7000 "$names"/Русский/файл.txt
truncate -s 1024 "$names"/$'e\u0301cole'/cours.txt
truncate -s 65 "$names"/émoji😀.txt
# Fourteen types of file, more than a graph can show.
many=$work/M
mkdir -p "$many"
size=1000
for ext in txt csv jpg png mp3 html ini log pdf zip xml bmp wav rtf; do
  truncate -s "$size" "$many/file.$ext"
  size=$((size * 2))
done
# 60,000 folders keep the walk going for a few seconds.
large=$work/L
for i in $(seq 0 299); do mkdir -p "$large"/group$i/folder{0..199}; done

# Waits until a window whose title matches the pattern exists; prints its id.
wait_window() {
  local pattern=$1 id
  for _ in $(seq 300); do
    id=$(xdotool search --name "$pattern" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "screenshots: no window matching '$pattern'" >&2
  return 1
}

wait_gone() {
  for _ in $(seq 600); do
    xdotool search --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

shot() { import -window "$1" "$shots/$2"; echo "screenshots: $shots/$2"; }
# The top left of the screen, where an open menu of the main window shows.
menu_shot() { import -window root -crop 400x300+0+0 +repage "$shots/$1"; echo "screenshots: $shots/$1"; }

# Opens the View menu and picks the item `downs` rows below the first.
pick_view() {
  local window=$1 downs=$2
  xdotool windowfocus "$window"
  xdotool key --clearmodifiers alt+v
  sleep 0.4
  for _ in $(seq "$downs"); do xdotool key Down; sleep 0.1; done
  xdotool key Return
  sleep 0.6
}

context_menu() {
  local window=$1 name=$2 X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 60)) $((Y + 60)) click 3
  sleep 0.8
  import -window root -crop "$((WIDTH / 2))x$((HEIGHT / 2))+$X+$Y" +repage "$shots/$name"
  echo "screenshots: $shots/$name"
  xdotool key Escape
  sleep 0.3
}

exit_program() {
  xdotool windowfocus "$1"
  xdotool key --clearmodifiers alt+f x
}

program=$build/app/Plinkard.exe

# The small tree: each view, the menus, both context menus, maximised, a note.
frames_on
wine "$program" "$(winepath -w "$small")" &
pid=$!
main=$(wait_window '^Z:.*\\S - Plinkard$')
wait_gone '^Searching\.\.\.$'
sleep 1
shot "$main" main-by-type.png
context_menu "$main" context-menu-types.png
# Show Folders on Text Document (typed letters find its row), the View menu
# with Back to go, then Backspace back to the types.
xdotool windowfocus "$main"
xdotool key t
sleep 0.3
xdotool key shift+F10
sleep 0.6
xdotool key o
sleep 1
shot "$main" main-show-folders.png
xdotool key --clearmodifiers alt+v
sleep 0.5
menu_shot view-menu-back.png
xdotool key Escape Escape
sleep 0.3
xdotool key BackSpace
sleep 0.6
for menu in file edit view; do
  xdotool windowfocus "$main"
  xdotool key --clearmodifiers "alt+${menu:0:1}"
  sleep 0.5
  menu_shot "$menu-menu.png"
  xdotool key Escape Escape
  sleep 0.3
done
pick_view "$main" 1
shot "$main" main-by-folder.png
context_menu "$main" context-menu-folders.png
# Show Types on the chosen folder's row (the first), then Alt+Left back.
xdotool windowfocus "$main"
xdotool key Home shift+F10
sleep 0.6
xdotool key t
sleep 1
shot "$main" main-show-types.png
xdotool key --clearmodifiers alt+Left
sleep 0.6
pick_view "$main" 2
shot "$main" main-by-root-folder.png
# Maximised and restored from the window's system menu (Alt+Space): the
# status bar keeps its totals, the first column takes the spare width.
xdotool windowfocus "$main"
xdotool key --clearmodifiers alt+space
sleep 0.4
xdotool key x
sleep 1
import -window root "$shots/main-maximised.png"
echo "screenshots: $shots/main-maximised.png"
xdotool key --clearmodifiers alt+space
sleep 0.4
xdotool key r
sleep 1
shot "$main" main-restored.png
# F1 in the File menu: the menu closes for the note on its items.
xdotool windowfocus "$main"
xdotool key --clearmodifiers alt+f
sleep 0.4
xdotool key F1
sleep 0.8
import -window root -crop 640x400+0+0 +repage "$shots/help-note-file-menu.png"
echo "screenshots: $shots/help-note-file-menu.png"
xdotool key Escape
sleep 0.3
# Ctrl+S: the Save As dialog with its types.
xdotool windowfocus "$main"
xdotool key --clearmodifiers ctrl+s
dialog=$(wait_window '^Save As$')
sleep 1
shot "$dialog" save-as-dialog.png
xdotool key Escape
wait_gone '^Save As$'
# Saved, changed and compared: Ctrl+Shift+S, a file grown, a folder gone, a
# folder and a type new, F5, then Ctrl+O and the saved file.
xdotool windowfocus "$main"
xdotool key --clearmodifiers ctrl+shift+s
wait_window '^Save Survey As$' >/dev/null
sleep 1
xdotool key ctrl+a
xdotool type --delay 20 "$(winepath -w "$work/saved.json")"
xdotool key Return
wait_gone '^Save Survey As$'
truncate -s 900000 "$small"/Documents/budget.csv
rm -r "$small"/Pictures/2019
mkdir -p "$small"/Videos
truncate -s 2500000 "$small"/Videos/holiday.mp4
xdotool windowfocus "$main"
xdotool key F5
sleep 1
wait_gone '^Searching\.\.\.$'
sleep 1
xdotool windowfocus "$main"
xdotool key --clearmodifiers ctrl+o
dialog=$(wait_window '^Compare with Saved Survey$')
sleep 1
xdotool key ctrl+a
xdotool type --delay 20 "$(winepath -w "$work/saved.json")"
sleep 0.3
shot "$dialog" compare-dialog.png
xdotool key Return
wait_gone '^Compare with Saved Survey$'
sleep 1
# The view it was in (By Root Folder), sorted by the change; then the others.
shot "$main" compare-by-root-folder.png
pick_view "$main" 0
shot "$main" compare-by-type.png
pick_view "$main" 1
shot "$main" compare-by-folder.png
exit_program "$main"
wait $pid

# Fourteen types: all selected with the keys, Ctrl+G, and Yes to the first ten.
wine "$program" "$(winepath -w "$many")" &
pid=$!
main=$(wait_window '^Z:.*\\M - Plinkard$')
wait_gone '^Searching\.\.\.$'
sleep 1
xdotool windowfocus "$main"
xdotool key Home shift+End
sleep 0.3
xdotool key --clearmodifiers ctrl+g
sleep 0.8
xdotool key Return
graph=$(wait_window '^Plinkard Graph$')
sleep 1
shot "$graph" graph-many-slices.png
xdotool windowfocus "$graph"
xdotool key --clearmodifiers alt+F4
sleep 0.5
exit_program "$main"
wait $pid

# The names: the folder view, whose rows and title read in every script
# (Wine's own title bars have no face for every script).
frames_off
wine "$program" "$(winepath -w "$names")" &
pid=$!
main=$(wait_window ' - Plinkard$')
wait_gone '^Searching\.\.\.$'
sleep 1
pick_view "$main" 1
shot "$main" main-names-by-folder.png
exit_program "$main"
wait $pid

# The large tree: the progress dialog over the main window.
frames_on
wine "$program" "$(winepath -w "$large")" &
pid=$!
main=$(wait_window '^Z:.*\\L - Plinkard$')
dialog=$(wait_window '^Searching\.\.\.$')
sleep 1
# The dialog has the keys from the start: its Cancel shows the focus.
shot "$dialog" progress-dialog.png
import -window root "$shots/progress-over-main.png"
echo "screenshots: $shots/progress-over-main.png"
wait_gone '^Searching\.\.\.$'
sleep 0.5
exit_program "$main"
wait $pid

for bmp in "$shots"/*.bmp; do
  [ -e "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
