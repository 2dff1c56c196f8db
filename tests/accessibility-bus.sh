#!/usr/bin/env bash
# Runs a command as a client of a private accessibility bus: a Qt program
# there reports its accessibility events as it would to a screen reader.
#
#   accessibility-bus.sh COMMAND [ARGUMENT]...
#
# Starts Xvfb, a D-Bus session bus and the accessibility bus launcher, runs
# COMMAND on the X server with Qt's xcb platform and ends with its status.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/session-common.sh"

for program in Xvfb dbus-daemon /usr/libexec/at-spi-bus-launcher; do
  command -v "$program" >/dev/null || { echo "SKIP: $program is not installed"; exit 77; }
done

tmp=$(mktemp -d)
pids=()
cleanup() {
  # The launcher ends the accessibility bus it started when it ends.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT

start_xvfb
export XDG_RUNTIME_DIR="$tmp/runtime" && mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

mkfifo "$tmp/bus"
dbus-daemon --session --nofork --print-address=3 3>"$tmp/bus" 2>"$tmp/dbus.log" &
pids+=($!)
read -r -t 20 DBUS_SESSION_BUS_ADDRESS <"$tmp/bus" || { echo "FAIL: no session bus: $(cat "$tmp/dbus.log")" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS

/usr/libexec/at-spi-bus-launcher --launch-immediately 2>"$tmp/launcher.log" &
pids+=($!)
launcher=$!
# Ready once it owns its name on the session bus. Asked of the bus itself: a
# call to org.a11y.Bus before then would have the bus start a second launcher.
# The deadline is by the clock (microseconds; the locale may write a comma for
# the point), as a call can itself take long on a busy machine.
now() { echo "${EPOCHREALTIME//[.,]/}"; }
launched() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
deadline=$(($(now) + 20000000))
until launched; do
  kill -0 "$launcher" 2>/dev/null \
    || { echo "FAIL: at-spi-bus-launcher ended: $(cat "$tmp/launcher.log")" >&2; exit 1; }
  (($(now) < deadline)) \
    || { echo "FAIL: timed out after 20 s waiting for at-spi-bus-launcher to answer for its bus: $(cat "$tmp/launcher.log")" >&2; exit 1; }
  sleep 0.02
done

"$@"
