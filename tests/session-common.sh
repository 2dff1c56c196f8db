# Sourced by the session scripts: failing with a message, waiting for a
# condition with a deadline, xdotool in a UTF-8 locale, a steady picture of
# a window, the end of the program under test.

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
# A picture of the X window $window in $tmp/shot.ppm, taken once two
# pictures in a row are the same: the program has drawn what the keys or
# clicks changed. PPM holds the pixels only, no time stamps. WHAT names
# what is pictured.
steady_picture() {
  local what=$1
  same_picture_twice() {
    import -window "$window" "ppm:$tmp/shot.ppm" 2>/dev/null && cmp -s "$tmp/shot.ppm" "$tmp/last.ppm" && return 0
    mv "$tmp/shot.ppm" "$tmp/last.ppm" 2>/dev/null
    return 1
  }
  rm -f "$tmp/last.ppm"
  wait_for "$what to look the same in two pictures in a row" 10 same_picture_twice
}
# Waits up to SECONDS for the process $app to end and fails unless its
# status is 0; WHAT names the wait.
ends_with_status_0() {
  local what=$1 seconds=$2 status=0
  program_ended() { ! kill -0 "$app" 2>/dev/null; }
  wait_for "$what" "$seconds" program_ended
  wait "$app" || status=$?
  [ "$status" -eq 0 ] || fail "$what: status $status"
}
# Starts a private Xvfb and exports DISPLAY; -displayfd lets the server pick
# a free display, so tests can run in parallel. Its pid joins $pids; its log
# and the pipe the display number comes through are in $tmp.
start_xvfb() {
  mkfifo "$tmp/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  pids+=($!)
  local number
  read -r -t 20 number <"$tmp/display" || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
  export DISPLAY=":$number"
}
