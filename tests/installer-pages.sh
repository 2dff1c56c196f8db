#!/usr/bin/env bash
# The Windows installer's pages under Wine on a private Xvfb server, worked
# by the keyboard alone, in a Wine prefix of its own made afresh: on the
# folder page a folder named in Cyrillic is typed in and read back, Enter
# installs, Enter leaves the page of what was done, Enter closes the finish
# page; then the uninstaller's confirmation and its page of what was done,
# each left with Enter. Each page, read back through DIALOGTEXTS, shows its
# title, no word in Latin letters but paths and file names, no text cut off
# (as far as DIALOGTEXTS can measure it); a screenshot of each goes to
# SHOT_FOLDER. Then the files, shortcuts and key are checked as
# after a silent install, and after the uninstall drive C: holds what it held
# before.
#
#   installer-pages.sh SETUP.exe INSTALL_FOLDER DIALOGTEXTS.exe PREFIX SHOT_FOLDER DESKTOP_ENTRY...
#
# With WINDOW_MANAGER=openbox (or another) the pages run under that window
# manager; without it, with none.
set -euo pipefail
setup=$(realpath "$1") folder=$(realpath "$2") dialogtexts=$(realpath "$3")
prefix=$(realpath -m "$4") shots=$(realpath -m "$5")
shift 5
desktops=("$@")
source "$(dirname "${BASH_SOURCE[0]}")/session-common.sh"
for tool in Xvfb xdotool import /usr/lib/wine/wine64 ${WINDOW_MANAGER:-}; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
# Russian names pass between Wine and the shell as UTF-8.
export LANG=ru_RU.UTF-8 LC_ALL=C.UTF-8
wine() { /usr/lib/wine/wine64 "$@"; }
settled() { /usr/lib/wine/wineserver -w; }
source "$(dirname "${BASH_SOURCE[0]}")/installer-checks.sh"

tmp=$(mktemp -d)
pids=()
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

rm -rf "$prefix" "$shots"
mkdir -p "$shots"
DISPLAY='' wine wineboot -i >/dev/null 2>&1
settled
drive=$prefix/drive_c
mkdir -p "$drive/Программы"
before=$(drive_tree)

start_xvfb
if [ -n "${WINDOW_MANAGER:-}" ]; then
  "$WINDOW_MANAGER" >"$tmp/wm.log" 2>&1 &
  pids+=($!)
fi

names="«$(sed -n 's/^Name=//p' "${desktops[0]}")» и «$(sed -n 's/^Name=//p' "${desktops[1]}")»"
app="" app_file="" window="" title=""
titled_window_shown() {
  # The uninstaller started runs on as a copy of itself and ends at once.
  [[ $app_file == *uninstall.exe ]] || kill -0 "$app" 2>/dev/null || fail "the program ended before showing its window"
  local candidate name
  for candidate in $(xdo search --onlyvisible --name . 2>/dev/null); do
    name=$(xdo getwindowname "$candidate" 2>/dev/null) || continue
    # NSIS ends its captions with a space.
    [ "${name% }" = "$1" ] && window=$candidate title=$name && return 0
  done
  return 1
}
# Starts PROGRAM and waits for its window TITLE; the pointer rests in it, so
# that with no window manager its keys go there.
start() {
  app_file=$1
  wine "$1" &
  app=$!
  pids+=("$app")
  wait_for "a visible window titled '$2'" 60 titled_window_shown "$2"
  xdo mousemove --window "$window" 20 20
  echo "window $window: '$2'"
}
keys() { xdo key --delay 50 "$@"; }

page=""
read_page() { page=$(wine "$dialogtexts" "$title" 2>/dev/null | tr -d '\r'); }
shows() { read_page && cut -f3 <<<"$page" | grep -Fxq -- "$1"; }
# Words in Latin letters that are neither a path nor a file name.
latin_words() { tr ' ' '\n' <<<"$1" | grep '[A-Za-z]' | grep -v -e '\\' -e '\.[A-Za-z0-9]\{1,4\}$' || true; }
# Waits for the page with HEADING, checks what it shows and takes its picture.
check_page() {
  local heading=$1 shot=$2 class fit text words
  wait_for "the page «$heading»" 60 shows "$heading"
  while IFS=$'\t' read -r class fit text; do
    [ "$fit" != 0 ] || fail "on the page «$heading» the text is cut off: $text"
    [ "$class" = Edit ] || [[ $class == Sys* ]] && continue
    words=$(latin_words "$text")
    [ -z "$words" ] || fail "on the page «$heading» a text in Latin letters: $text"
  done <<<"$page"
  steady_picture "the page «$heading»"
  convert "ppm:$tmp/shot.ppm" "$shots/$shot.png"
  echo "  page «$heading»: read back, $shot.png"
}
ended() {
  ends_with_status_0 "$1 to end" 30
}

target='C:\Программы\Кросс и гласные'
unix_target="$drive/Программы/Кросс и гласные"
start "$setup" "Установка $names"
check_page "Выбор папки установки" 1-folder
# The folder box has the focus, its text selected: typing replaces it.
keys ctrl+a
xdo type --delay 50 "$target"
edit_holds_target() { read_page && grep -Fxq -- $'Edit\t-\t'"$target" <<<"$page"; }
wait_for "the folder box to hold $target" 10 edit_holds_target
echo "  folder box: $target"
keys Return
check_page "Установка завершена" 2-installed
keys Return
check_page "Программы установлены" 3-finish
keys Return
ended "the installer"
settled
check_install "$folder" "$unix_target" "${desktops[@]}"

start "$target\\uninstall.exe" "Удаление $names"
check_page "Удаление $names" 4-uninstall
# Two programs go: the pages speak of them in the plural.
plural() { grep -Fq -- "$1" <<<"$page" || fail "the uninstaller's page does not say «$1»: $(cut -f3 <<<"$page" | tr "\n" "|")"; }
plural "$names будут удалены"
keys Return
check_page "Удаление завершено" 5-uninstalled
plural "Удаление программ успешно завершено."
keys Return
settled
# The uninstaller's copy of itself in the temporary folder goes as Windows
# starts next (windows-installer.sh).
DISPLAY='' wine wineboot -r >/dev/null 2>&1
settled
after=$(drive_tree)
[ "$after" = "$before" ] || fail "the uninstall left or took files: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]')"
if wine reg query "$installer_key" >/dev/null 2>&1; then fail "the uninstall key $installer_key is still there"; fi
echo "PASS: every page read back and left by keyboard, nothing left"
