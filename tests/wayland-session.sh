#!/usr/bin/env bash
# Starts a program as a Wayland client of a headless weston compositor in a
# private D-Bus session, finds its window through the accessibility bus,
# presses the named buttons, then «Выход», and checks that it ends with 0.
#
#   wayland-session.sh BINARY TITLE [--dir DIR] [--press NAME]... [--lines N]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for tool in weston dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp/runtime" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
status=0
# Debian's python3 holds the GObject bindings; another python3 on PATH may not.
dbus-run-session -- /usr/bin/python3 "$here/wayland-session.py" "$@" || status=$?
if [ "$status" -ne 0 ]; then
  for log in "$XDG_RUNTIME_DIR"/weston.log "$XDG_RUNTIME_DIR"/client.log; do
    [ -f "$log" ] && { echo "--- $(basename "$log") (last lines)"; tail -n 15 "$log"; }
  done >&2
fi
exit "$status"
