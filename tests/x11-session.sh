#!/usr/bin/env bash
# Starts a program on a private Xvfb server, waits for its window by its
# exact title, checks that the window carries an icon, optionally clicks
# buttons, checks what they wrote and takes a screenshot, then clicks the
# exit button and checks that the program ends with status 0.
#
#   x11-session.sh BINARY TITLE EXIT_X,EXIT_Y [--click X,Y]... [--lines X,Y N]...
#                  [--shot FILE] [--dir DIR | --copy FILE...] [--file NAME EXPECTED]...
#
# With X11_SESSION_DISPLAY=current it uses the X server of DISPLAY (as under
# xvfb-run) instead of starting one of its own.
#
# Points are in pixels inside the window's client area; paths may be relative
# to the folder the script is started in.
#   --lines X,Y N        after the clicks, the text box at X,Y holds N lines
#                        (read through the clipboard: click, Ctrl+A, Ctrl+C)
#   --dir DIR            start the program in DIR
#   --copy FILE          start it in a fresh folder holding a copy of FILE
#   --file NAME EXPECTED after the exit, NAME in that folder has exactly the
#                        bytes of EXPECTED
#   --desktop FILE       the window's WM_CLASS is the StartupWMClass of the
#                        desktop entry FILE
set -euo pipefail

binary=$(realpath "$1") title=$2 exit_at=$3
shift 3
clicks=() shot="" dir="" copies=() line_checks=() file_checks=() desktop=""
while (($#)); do
  case "$1" in
    --click) clicks+=("$2"); shift 2 ;;
    --lines) line_checks+=("$2 $3"); shift 3 ;;
    --shot) shot=$(realpath -m "$2"); shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --copy) copies+=("$(realpath "$2")"); shift 2 ;;
    --file) file_checks+=("$2"$'\t'"$(realpath "$3")"); shift 3 ;;
    --desktop) desktop=$(realpath "$2"); shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

source "$(dirname "${BASH_SOURCE[0]}")/session-common.sh"
for tool in Xvfb xdotool xclip xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

if [ "${X11_SESSION_DISPLAY:-}" = current ]; then
  [ -n "${DISPLAY:-}" ] || fail "X11_SESSION_DISPLAY=current, but DISPLAY is not set"
else
  start_xvfb
fi
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$tmp/runtime" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

if ((${#copies[@]})); then
  dir="$tmp/work" && mkdir "$dir" && cp "${copies[@]}" "$dir/"
fi
[ -z "$dir" ] || cd "$dir"
"$binary" &
app=$!
pids+=("$app")

window=""
titled_window_shown() {
  kill -0 "$app" 2>/dev/null || fail "the program ended before showing its window"
  # Every visible window, compared by the title desktops show: a program
  # started in the POSIX locale puts its title into WM_NAME in Latin-1, which
  # search --name cannot match; _NET_WM_NAME is UTF-8 either way.
  local candidate
  for candidate in $(xdo search --onlyvisible --class . 2>/dev/null); do
    [ "$(xdo getwindowname "$candidate" 2>/dev/null)" = "$title" ] && window=$candidate && return 0
  done
  return 1
}
wait_for "a visible window titled '$title'" 10 titled_window_shown
echo "window $window: '$title'"
# Read the whole property first: grep -q in a pipe would end early and, with
# pipefail, turn xprop's broken pipe into a failure.
icon=$(xprop -id "$window" _NET_WM_ICON)
[[ $icon == *'_NET_WM_ICON(CARDINAL) = '* ]] || fail "the window has no icon"
if [ -n "$desktop" ]; then
  want=$(sed -n 's/^StartupWMClass=//p' "$desktop")
  [ -n "$want" ] || fail "$desktop has no StartupWMClass"
  # WM_CLASS(STRING) = "instance", "class": desktops match the class.
  class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
  [ "$class" = "$want" ] || fail "WM_CLASS class is '$class', the desktop entry says '$want'"
  echo "WM_CLASS class: $class, as in $(basename "$desktop")"
fi

# The program takes the pointer's and the keys' events in the order they were
# sent and handles each click before the next event: a click needs no wait.
click() { xdo mousemove --window "$window" "${1%,*}" "${1#*,}" click 1; }
for point in "${clicks[@]}"; do click "$point"; done
text="" got=0
clipboard_lines() {
  text=$(xclip -o -selection clipboard 2>/dev/null) || return 1
  got=$(grep -c . <<<"$text" || true)
  [ "$got" -eq "$want" ]
}
for check in "${line_checks[@]}"; do
  read -r point want <<<"$check"
  # An empty clipboard first, so that what is read is this box's copy.
  xclip -selection clipboard -i /dev/null >/dev/null 2>&1
  click "$point"
  xdo key ctrl+a ctrl+c
  deadline=$(($(now) + 10000000))
  until clipboard_lines; do
    (($(now) < deadline)) || fail "after Ctrl+A, Ctrl+C in the box at $point the clipboard holds $got lines, not $want: $text"
    sleep 0.02
  done
  echo "box at $point: $got lines"
done
if [ -n "$shot" ]; then
  steady_picture "the window"
  convert "ppm:$tmp/shot.ppm" "$shot"
  echo "screenshot: $shot"
fi

click "$exit_at"
ends_with_status_0 "the program to end after the exit button" 10
for check in "${file_checks[@]}"; do
  name=${check%%$'\t'*} expected=${check#*$'\t'}
  cmp "$name" "$expected" || fail "$name differs from $expected"
  echo "$name: as expected"
done
echo "PASS: ended with status 0"
