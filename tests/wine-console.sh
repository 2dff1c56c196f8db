#!/usr/bin/env bash
# Runs a Windows test program under Wine with a display of its own. Wine
# draws a console window, and lets a program read back what the console
# shows, only on a display: here a private Xvfb server, and a Wine prefix of
# the test's own, whose wineserver knows no other display. Every test
# function run must pass: a skip here is a failure, since the console it
# wants is there.
#
#   wine-console.sh WINDOWS_PREFIX WINE_PREFIX PROGRAM.exe [TEST ARGUMENTS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/session-common.sh"
windows_prefix=$1 wineprefix=$(realpath -m "$2")
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

for tool in Xvfb /usr/lib/wine/wine64; do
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

# The prefix is made once, without a display, as scripts/wine-run makes it.
WINDOWS_PREFIX=$windows_prefix WINEPREFIX=$wineprefix DISPLAY='' "$here/scripts/wine-run" cmd /c rem >/dev/null 2>&1
# Only the test's run below is given the display.
start_xvfb
display=$DISPLAY
unset DISPLAY
# The wineserver of the run above knows no display: it is ended, and gone,
# before the test starts one of its own.
WINEPREFIX=$wineprefix /usr/lib/wine/wineserver -k 2>/dev/null || true
WINEPREFIX=$wineprefix /usr/lib/wine/wineserver -w 2>/dev/null || true

status=0
DISPLAY=$display WINDOWS_PREFIX=$windows_prefix WINEPREFIX=$wineprefix \
  "$here/scripts/wine-run" "$@" >"$tmp/output" 2>&1 || status=$?
cat "$tmp/output"
((status == 0)) || exit "$status"
grep -Eq '^Totals: [0-9]+ passed, 0 failed, 0 skipped' "$tmp/output" \
  || { echo "FAIL: the test did not run every row (see the totals above)" >&2; exit 1; }
