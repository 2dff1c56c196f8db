#!/usr/bin/env bash
# Both Windows programs under Wine on a private Xvfb server, worked by the
# keyboard alone as a user without a mouse would: focus moves with Tab, a
# button is pressed with Space. racetally: «Пуск» fills the box of times
# with ten lines (read back through the clipboard: Ctrl+A, Ctrl+C), «Сброс»
# brings the window back to the picture it had at start. vowelsort, started
# in a fresh folder beside a copy of the sample: «Пуск» fills the box of the
# words read, «Сортировка» the sorted one and appends them to sort.txt,
# which must hold the bytes of EXPECTED_SORT. «Выход» ends each with status 0.
#
#   wine-session.sh PROGRAM_FOLDER SLOVA EXPECTED_SORT WINE_PREFIX WINDOWS_PREFIX [SHOT_FOLDER]
#
# PROGRAM_FOLDER is an install folder (the programs with their DLLs,
# plug-ins and qt.conf); the programs are run from it with no other DLL
# folder on Wine's path. WINDOWS_PREFIX serves only to make the Wine prefix
# (scripts/wine-run). Screenshots go to SHOT_FOLDER when given.
set -euo pipefail
folder=$(realpath "$1") slova=$(realpath "$2") expected=$(realpath "$3") wineprefix=$(realpath -m "$4") windows_prefix=$5
shots=${6:+$(realpath -m "$6")}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

source "$(dirname "${BASH_SOURCE[0]}")/session-common.sh"
for tool in Xvfb xdotool xclip import /usr/lib/wine/wine64; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

tmp=$(mktemp -d)
pids=()
cleanup() {
  # Wine's processes first, then the X server they draw on.
  WINEPREFIX=$wineprefix /usr/lib/wine/wineserver -k 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

# The prefix is made once, with the fonts of the windows mapped (wine-run).
WINDOWS_PREFIX=$windows_prefix WINEPREFIX=$wineprefix DISPLAY='' "$here/scripts/wine-run" cmd /c rem >/dev/null 2>&1
export WINEPREFIX=$wineprefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
export LANG=ru_RU.UTF-8

start_xvfb
# The wineserver of this display's session: a server started under another
# display would put the windows there. -k only asks it to end: -w waits
# until it has, so the next program does not reach the old one.
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w 2>/dev/null || true

app="" window=""
titled_window_shown() {
  kill -0 "$app" 2>/dev/null || fail "the program ended before showing its window"
  local candidate
  for candidate in $(xdo search --onlyvisible --name . 2>/dev/null); do
    [ "$(xdo getwindowname "$candidate" 2>/dev/null)" = "$1" ] && window=$candidate && return 0
  done
  return 1
}
# Starts PROGRAM in the current folder and waits for its window TITLE; the
# pointer rests in it, so that with no window manager its keys go there.
start() {
  /usr/lib/wine/wine64 "$folder/$1.exe" &
  app=$!
  pids+=("$app")
  wait_for "a visible window titled '$2'" 30 titled_window_shown "$2"
  xdo mousemove --window "$window" 1 1
  echo "$1: window $window '$2'"
}
keys() { xdo key --delay 20 "$@"; }

text="" got=0 want=0
clipboard_lines() {
  text=$(xclip -o -selection clipboard 2>/dev/null) || return 1
  got=$(grep -c . <<<"$text" || true)
  [ "$got" -eq "$want" ]
}
# The box focused holds N non-empty lines: Ctrl+A, Ctrl+C, read the clipboard.
box_holds() {
  want=$2
  xclip -selection clipboard -i /dev/null >/dev/null 2>&1
  local deadline=$(($(now) + 10000000))
  until keys ctrl+a ctrl+c && clipboard_lines; do
    (($(now) < deadline)) || fail "the $1 holds $got lines, not $want: $text"
    sleep 0.1
  done
  echo "  the $1: $got lines"
}
# The picture of the window once two in a row are the same: drawn.
shot() {
  steady_picture "the window"
  mv "$tmp/shot.ppm" "$1"
  if [ -n "$shots" ]; then mkdir -p "$shots" && convert "ppm:$1" "$shots/$(basename "${1%.ppm}").png"; fi
}
# «Выход» was pressed: the program ends with status 0.
ended() {
  ends_with_status_0 "$1 to end after «Выход»" 20
  echo "  «Выход»: status 0"
}

# racetally: the focus starts on «Сброс»; then «Пуск», «Выход», the boxes of
# passes and fails, of times, of the count.
mkdir "$tmp/racetally" && cd "$tmp/racetally"
start racetally "РЕЗУЛЬТАТЫ  кросса"
shot "$tmp/racetally-start.ppm"
keys Tab space
keys Tab Tab Tab Tab
box_holds "box of times after «Пуск»" 10
shot "$tmp/racetally-run.ppm"
cmp -s "$tmp/racetally-start.ppm" "$tmp/racetally-run.ppm" && fail "«Пуск» changed nothing in the window"
keys Tab Tab space
shot "$tmp/racetally-reset.ppm"
cmp -s "$tmp/racetally-start.ppm" "$tmp/racetally-reset.ppm" || fail "after «Сброс» the window differs from its start"
echo "  «Сброс»: the window as at start"
keys Tab Tab space
ended racetally

# vowelsort: the focus starts in the box of words read; then the sorted
# box, «Пуск», «Выход», «Сортировка».
mkdir "$tmp/vowelsort" && cd "$tmp/vowelsort" && cp "$slova" slova.txt
start vowelsort Form1
keys Tab Tab space
keys shift+Tab shift+Tab
box_holds "box of words read after «Пуск»" "$(grep -c . "$slova")"
keys Tab Tab Tab Tab space
keys shift+Tab shift+Tab shift+Tab
box_holds "sorted box after «Сортировка»" "$(grep -c . "$expected")"
shot "$tmp/vowelsort-sorted.ppm"
keys Tab Tab space
ended vowelsort
cmp sort.txt "$expected" || fail "sort.txt differs from $expected"
echo "  sort.txt: as expected"
echo "PASS: both programs worked by keyboard under Wine"
