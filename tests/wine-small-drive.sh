#!/usr/bin/env bash
# Runs a Windows test program under Wine with a small drive X: of its own:
# a 64 KiB tmpfs, mapped into a Wine prefix of the test's own, that appends
# fill soon. The program is told the drive in TEST_SMALL_DRIVE. Mounting
# needs root and the right to mount: without them it ends with 77 and says
# why.
#
#   wine-small-drive.sh WINDOWS_PREFIX WINE_PREFIX PROGRAM.exe [TEST ARGUMENTS]
set -euo pipefail
windows_prefix=$1 wineprefix=$(realpath -m "$2")
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

[ "$(id -u)" -eq 0 ] || { echo "SKIP: mounting a small drive needs root (running as $(id -un))"; exit 77; }
command -v /usr/lib/wine/wine64 >/dev/null || { echo "SKIP: Wine is not installed"; exit 77; }
drive=$(mktemp -d /tmp/small-drive.XXXXXX)
mounted=0
cleanup() {
  WINEPREFIX=$wineprefix /usr/lib/wine/wineserver -k 2>/dev/null || true
  WINEPREFIX=$wineprefix /usr/lib/wine/wineserver -w 2>/dev/null || true
  rm -f "$wineprefix/dosdevices/x:"
  ((mounted)) && umount "$drive"
  rmdir "$drive"
}
trap cleanup EXIT
if ! message=$(mount -t tmpfs -o size=64k,mode=0755 small-drive "$drive" 2>&1); then
  echo "SKIP: a small drive could not be mounted: $message"
  exit 77
fi
mounted=1

# The prefix is made once, as scripts/wine-run makes it; then X: leads to
# the small drive.
WINDOWS_PREFIX=$windows_prefix WINEPREFIX=$wineprefix "$here/scripts/wine-run" cmd /c rem >/dev/null 2>&1
ln -sfn "$drive" "$wineprefix/dosdevices/x:"
TEST_SMALL_DRIVE=X: WINDOWS_PREFIX=$windows_prefix WINEPREFIX=$wineprefix "$here/scripts/wine-run" "$@"
