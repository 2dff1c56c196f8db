#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own made afresh:
# a silent install into a folder named in Cyrillic, every file of the install
# folder there, the Start-menu shortcuts named as the desktop entries and the
# uninstall key written; both programs answer --version from the installed
# folder with no other DLL folder on the path; then a silent uninstall, after
# which drive C: holds exactly the files it held before and the key is gone.
#
#   windows-installer.sh SETUP.exe INSTALL_FOLDER PREFIX VERSION DESKTOP_ENTRY...
#
# INSTALL_FOLDER is what the installer was made from (the portable folder);
# PREFIX the Wine prefix to make.
set -euo pipefail
setup=$(realpath "$1") folder=$(realpath "$2") prefix=$3 version=$4
shift 4
desktops=("$@")

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x /usr/lib/wine/wine64 ] || { echo "SKIP: wine64 is not installed"; exit 77; }
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
unset WINEPATH
wine() { /usr/lib/wine/wine64 "$@"; }
source "$(dirname "${BASH_SOURCE[0]}")/installer-checks.sh"
# Every process of the prefix has ended: the uninstaller runs on as a copy
# of itself after the one started has returned.
settled() { /usr/lib/wine/wineserver -w; }
# Russian names pass between Wine and the shell as UTF-8.
export LANG=ru_RU.UTF-8 LC_ALL=C.UTF-8

rm -rf "$prefix"
wine wineboot -i >/dev/null 2>&1
settled
drive=$prefix/drive_c
# The folder installed into is a new one in a folder the user has.
mkdir -p "$drive/Программы"
before=$(drive_tree)

# No space in it: Wine quotes an argument with one, and NSIS reads /D= only
# unquoted.
target='C:\Программы\Кросс_и_гласные'
unix_target="$drive/Программы/Кросс_и_гласные"
started=$SECONDS
wine "$setup" /S "/D=$target" || fail "the silent install ended with status $?"
settled
echo "installed in $((SECONDS - started)) s"

check_install "$folder" "$unix_target" "${desktops[@]}"

# Both programs from the installed folder, started from another one.
for program in racetally vowelsort; do
  answer=$(cd "$drive" && wine "$target\\$program.exe" --version | tr -d '\r') ||
    fail "$program --version ended with status $?"
  [ "$answer" = "$program $version" ] || fail "$program --version printed '$answer'"
  echo "$answer"
done
settled

wine "$target\\uninstall.exe" /S || fail "the silent uninstall ended with status $?"
settled
# The uninstaller's copy of itself in the user's temporary folder goes as
# Windows starts next: as Windows asks of a running program's file, it is
# left to the start, which Wine's wineboot -r does.
wine wineboot -r >/dev/null 2>&1
settled
after=$(drive_tree)
[ "$after" = "$before" ] || fail "the uninstall left or took files: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]')"
if wine reg query "$installer_key" >/dev/null 2>&1; then fail "the uninstall key $installer_key is still there"; fi
echo "PASS: installed, started, uninstalled, nothing left"
