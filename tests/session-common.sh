# Sourced by the session scripts: failing with a message, waiting for a
# condition with a deadline, xdotool in a UTF-8 locale.

fail() { echo "FAIL: $*" >&2; exit 1; }
# Microseconds since the epoch; the locale may write a comma for the point.
now() { echo "${EPOCHREALTIME//[.,]/}"; }
# Runs COMMAND until it succeeds; fails naming WHAT once SECONDS have passed.
wait_for() {
  local what=$1 seconds=$2
  shift 2
  local deadline=$(($(now) + seconds * 1000000))
  until "$@"; do
    (($(now) < deadline)) || fail "timed out after $seconds s waiting for $what"
    sleep 0.05
  done
}
# xdotool prints titles in the locale's encoding; C.UTF-8 is on every Debian
# system, whatever locale the tests run in.
xdo() { LC_ALL=C.UTF-8 xdotool "$@"; }
