#!/usr/bin/env bash
# Screenshots of a program's window in fixed states, and a pixel-by-pixel
# comparison of two sets of them: a change that must not alter what the
# window shows is checked by shooting the program before and after it.
#
#   bench/window-shots.sh shoot BINARY OUTDIR
#     starts BINARY (racetally or vowelsort, told apart by its file name) on
#     a private Xvfb server (24-bit, 96 dpi, no window manager) in a fresh
#     folder holding a copy of examples/slova.txt, and saves the window's
#     client area as PNG files in three settings, one sub-folder each:
#       plain/   Qt's defaults
#       scale2/  QT_SCALE_FACTOR=2
#       dark/    the GTK 3 platform theme with Adwaita's dark variant
#                (QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark; Debian's
#                qt6-gtk-platformtheme)
#     The shots, in order, each after the one before:
#       01-start-inactive  the window painted, before it has the keyboard
#       02-start           the window given the keyboard, with the focus where
#                          the program puts it (a text box's caret shown: the
#                          shot is taken in the half-second after the focus
#                          arrives, before the caret first blinks off)
#       then one shot for each button pressed by the keyboard, in turn: the
#       focus is moved to it by Tab (or Shift+Tab) from where it is, and
#       Space presses it
#         racetally: 03-pusk, 04-sbros, 05-pusk-again («Пуск», «Сброс», «Пуск»)
#         vowelsort: 03-pusk, 04-sortirovka («Пуск», «Сортировка»)
#     At the end «Выход» is pressed the same way and the program must end
#     with status 0. Each shot is taken once the window's picture has
#     changed and then stayed the same over four captures; a press that
#     changes nothing, a second window (a message box) or a window that
#     never settles ends the run with an error.
#
#   bench/window-shots.sh compare DIR_A DIR_B
#     prints, for each shot in either folder, the number of pixels in which
#     the two differ (ImageMagick's compare -metric AE); exits 1 if any
#     differ, differ in size, or is missing from one folder.
#
# Needs Xvfb, xdotool, xwininfo, ImageMagick, dbus-run-session and
# qt6-gtk-platformtheme (scripts/setup --test installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: $0 shoot BINARY OUTDIR | compare DIR_A DIR_B" >&2
  exit 2
}
fail() {
  echo "window-shots: $*" >&2
  exit 1
}

# --- compare -----------------------------------------------------------------

compare_folders() {
  local a=$1 b=$2 name status=0 count size_a size_b
  [ -d "$a" ] || fail "$a is not a folder"
  [ -d "$b" ] || fail "$b is not a folder"
  local names=()
  # The two finds feed one sort; the subshells keep each cd to itself.
  mapfile -t names < <({
    (cd "$a" && find . -name '*.png' -printf '%P\n')
    (cd "$b" && find . -name '*.png' -printf '%P\n')
  } | sort -u)
  ((${#names[@]})) || fail "no shots in $a or $b"
  for name in "${names[@]}"; do
    if [ ! -f "$a/$name" ] || [ ! -f "$b/$name" ]; then
      [ -f "$a/$name" ] && echo "$name: missing from $b" || echo "$name: missing from $a"
      status=1
      continue
    fi
    size_a=$(identify -format '%wx%h' "$a/$name") size_b=$(identify -format '%wx%h' "$b/$name")
    if [ "$size_a" != "$size_b" ]; then
      echo "$name: sizes differ, $size_a and $size_b"
      status=1
      continue
    fi
    # compare prints the count on stderr and exits 1 when it is not 0, 2 on
    # an error; a large count may come in exponent form.
    count=$(compare -metric AE "$a/$name" "$b/$name" null: 2>&1 >/dev/null) || [ $? -eq 1 ] ||
      fail "compare failed on $name: $count"
    count=$(awk '{ printf "%.0f", $1 }' <<<"$count")
    echo "$name: $count differing pixels"
    [ "$count" = 0 ] || status=1
  done
  return "$status"
}

# --- shoot -------------------------------------------------------------------

# xdotool prints nothing in the locale's encoding here, but keeps to C.UTF-8
# like the other X11 scripts of the project.
xdo() { LC_ALL=C.UTF-8 xdotool "$@"; }
now_ms() { date +%s%3N; }

# Captures the window's client area as a PPM: no metadata, so two captures
# of the same pixels are the same bytes and cmp tells them apart.
grab() { import -window "$window" "ppm:$1"; }

# The program must have this one window and nothing else shown.
check_alone() {
  kill -0 "$app" 2>/dev/null || fail "$label: the program ended"
  local shown
  shown=$(xdo search --onlyvisible --pid "$app" 2>/dev/null | wc -l)
  [ "$shown" -eq 1 ] || fail "$label: the program shows $shown windows, not 1 (a message box?)"
}

# settle PREVIOUS OUT: waits until the picture differs from PREVIOUS (unless
# that is empty) and then stays the same over four captures 0.15 s apart, and
# writes it to OUT. A picture of one colour is the window not yet painted.
settle() {
  local previous=$1 out=$2 deadline=$(($(now_ms) + 20000)) same=0
  rm -f "$tmp/last.ppm"
  while (($(now_ms) < deadline)); do
    grab "$tmp/now.ppm"
    if [ -n "$previous" ] && cmp -s "$tmp/now.ppm" "$previous"; then
      same=0
    elif [ -f "$tmp/last.ppm" ] && cmp -s "$tmp/now.ppm" "$tmp/last.ppm"; then
      if ((++same >= 3)) && [ "$(identify -format '%k' "$tmp/now.ppm")" -gt 1 ]; then
        mv "$tmp/now.ppm" "$out"
        return 0
      fi
    else
      mv "$tmp/now.ppm" "$tmp/last.ppm"
      same=0
    fi
    sleep 0.15
  done
  if [ -n "$previous" ]; then
    fail "$label: the window did not change, or did not settle, within 20 s"
  fi
  fail "$label: the window was not painted, or did not settle, within 20 s"
}

# focused INACTIVE OUT: gives the window the keyboard and writes to OUT the
# picture seen in the first 450 ms after that, confirmed by two equal
# captures that differ from INACTIVE. A text box with the focus starts with
# its caret on and blinks it off after 500 ms, so that is always the same
# picture; a try that misses the moment takes the focus away and again.
focused() {
  local inactive=$1 out=$2 start
  local screen
  screen=$(xwininfo -root | awk '/Window id:/ { print $4 }')
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    rm -f "$tmp/last.ppm"
    xdo windowfocus --sync "$window"
    start=$(now_ms)
    while (($(now_ms) - start < 450)); do
      grab "$tmp/now.ppm"
      (($(now_ms) - start < 450)) || break
      cmp -s "$tmp/now.ppm" "$inactive" && continue
      if [ -f "$tmp/last.ppm" ] && cmp -s "$tmp/now.ppm" "$tmp/last.ppm"; then
        mv "$tmp/now.ppm" "$out"
        return 0
      fi
      mv "$tmp/now.ppm" "$tmp/last.ppm"
    done
    # The focus back on the root window: the window is inactive again once
    # its picture is the inactive one.
    xdo windowfocus --sync "$screen"
    local deadline=$(($(now_ms) + 10000))
    until grab "$tmp/now.ppm" && cmp -s "$tmp/now.ppm" "$inactive"; do
      (($(now_ms) < deadline)) || fail "$label: the window did not go back to its inactive picture"
      sleep 0.05
    done
  done
  fail "$label: no steady picture, different from the inactive one, in 450 ms after the focus came (10 tries)"
}

# press POSITION: moves the focus to the control POSITION Tab presses after
# the one that has it at the start, and presses Space there.
press() {
  local target=$1 keys=() i
  for ((i = focus_at; i < target; i++)); do keys+=(Tab); done
  for ((i = focus_at; i > target; i--)); do keys+=(shift+Tab); done
  xdo key --clearmodifiers "${keys[@]}" space
  focus_at=$target
}

# save PPM NAME: the shot as OUTDIR/SETTING/NAME.png, without the dates
# ImageMagick would write, so equal pixels are an equal file.
save() {
  mogrify -strip -define png:exclude-chunks=date,time -format png "$1"
  mv "${1%.ppm}.png" "$dest/$2.png"
  echo "  $setting/$2.png"
}

# shoot_setting NAME ENV...: one run of the program in one setting.
shoot_setting() {
  setting=$1
  shift
  dest="$out/$setting"
  mkdir -p "$dest"
  rm -f "$dest"/*.png
  local work="$tmp/$setting"
  mkdir -p "$work/home" "$work/config"
  cp "$root/examples/slova.txt" "$work/"

  # Nothing of the calling desktop's Qt or GTK settings may reach the window.
  (cd "$work" && exec env \
    -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR \
    -u QT_ENABLE_HIGHDPI_SCALING -u QT_SCALE_FACTOR_ROUNDING_POLICY -u QT_FONT_DPI \
    -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE -u QT_QPA_GENERIC_PLUGINS \
    -u QT_ACCESSIBILITY -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON -u QT_DEBUG_PLUGINS \
    -u GTK_THEME -u GTK2_RC_FILES -u GTK_RC_FILES -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION \
    -u KDE_FULL_SESSION -u KDE_SESSION_VERSION -u GNOME_DESKTOP_SESSION_ID \
    -u WAYLAND_DISPLAY -u LANGUAGE -u LC_ALL \
    QT_QPA_PLATFORM=xcb LANG=C.UTF-8 HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    "$@" "$binary") &
  app=$!
  label="$program/$setting"

  local found
  found=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" 2>/dev/null) ||
    fail "$label: no window shown within 20 s"
  [ "$(wc -l <<<"$found")" -eq 1 ] || fail "$label: more than one window shown: $found"
  window=$found

  settle "" "$tmp/inactive.ppm"
  cp "$tmp/inactive.ppm" "$tmp/shot.ppm" && save "$tmp/shot.ppm" 01-start-inactive
  focused "$tmp/inactive.ppm" "$tmp/previous.ppm"
  cp "$tmp/previous.ppm" "$tmp/shot.ppm" && save "$tmp/shot.ppm" 02-start
  check_alone

  focus_at=0
  local step
  for step in "${steps[@]}"; do
    read -r name position <<<"$step"
    press "$position"
    settle "$tmp/previous.ppm" "$tmp/shot.ppm"
    cp "$tmp/shot.ppm" "$tmp/previous.ppm"
    save "$tmp/shot.ppm" "$name"
    check_alone
  done

  press "$exit_at"
  local deadline=$(($(now_ms) + 10000))
  while kill -0 "$app" 2>/dev/null; do
    (($(now_ms) < deadline)) || fail "$label: still running 10 s after «Выход»"
    sleep 0.05
  done
  local status=0
  wait "$app" || status=$?
  app=""
  [ "$status" -eq 0 ] || fail "$label: ended with status $status after «Выход»"
}

cleanup() {
  local p
  for p in $app $xvfb; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}

shoot() {
  binary=$(realpath "$1")
  [ -x "$binary" ] || fail "$1 is not an executable"
  mkdir -p "$2"
  out=$(cd "$2" && pwd)
  program=$(basename "$binary")
  # Each step: the shot's name and the place in the Tab order, counted from
  # the control that has the focus at the start, of the button to press.
  case "$program" in
    racetally) steps=("03-pusk 1" "04-sbros 0" "05-pusk-again 1") exit_at=2 ;;
    vowelsort) steps=("03-pusk 2" "04-sortirovka 4") exit_at=3 ;;
    *) fail "$program: not racetally or vowelsort" ;;
  esac
  for tool in Xvfb xdotool xwininfo import identify compare mogrify; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup --test)"
  done
  dpkg-query -W -f='${Status}' qt6-gtk-platformtheme 2>/dev/null | grep -q 'install ok installed' ||
    fail "qt6-gtk-platformtheme is not installed (scripts/setup --test)"

  tmp=$(mktemp -d)
  xvfb="" app=""
  trap cleanup EXIT
  mkfifo "$tmp/display"
  # The screen has room for the window at scale 2.
  Xvfb -displayfd 3 -screen 0 2560x1600x24 -dpi 96 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb=$!
  local number
  read -r -t 20 number <"$tmp/display" || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
  export DISPLAY=":$number"
  export XDG_RUNTIME_DIR="$tmp/runtime" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  # The pointer away from where the window is, so nothing shows a hover.
  xdo mousemove 2500 1550

  echo "$program: $binary"
  shoot_setting plain
  shoot_setting scale2 QT_SCALE_FACTOR=2
  shoot_setting dark QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark

  # The settings must have taken: a theme plugin that fails to load, or a
  # scale factor that is not read, would leave the shots of the plain run.
  # The dark palette shows at least in the buttons and scroll bars, also
  # where the program sets colours of its own: the window is darker overall.
  local plain scaled light dark
  plain=$(identify -format '%wx%h' "$out/plain/02-start.png")
  scaled=$(identify -format '%wx%h' "$out/scale2/02-start.png")
  [ "$scaled" = "$((2 * ${plain%x*}))x$((2 * ${plain#*x}))" ] ||
    fail "the window at scale 2 is $scaled, at scale 1 $plain"
  light=$(identify -format '%[fx:int(100 * mean)]' "$out/plain/02-start.png")
  dark=$(identify -format '%[fx:int(100 * mean)]' "$out/dark/02-start.png")
  ((dark + 3 <= light)) || fail "the dark window is not darker: mean brightness $dark%, plain $light%"
  echo "$program: window $plain, at scale 2 $scaled; mean brightness $light%, dark $dark%"
}

case "${1:-}" in
  shoot)
    (($# == 3)) || usage
    # A desktop session has a session bus; without one, every Qt program
    # would try to start one (D-Bus autolaunch). What the bus daemon and the
    # services it starts print goes to a log, shown only when the run fails;
    # the script's own output goes on through descriptors 3 and 4.
    if [ -z "${WINDOW_SHOTS_IN_SESSION:-}" ]; then
      log=$(mktemp)
      status=0
      WINDOW_SHOTS_IN_SESSION=1 dbus-run-session -- "$0" "$@" 3>&2 4>&1 >"$log" 2>&1 || status=$?
      ((status == 0)) || cat "$log" >&2
      rm -f "$log"
      exit "$status"
    fi
    exec 1>&4 2>&3 3>&- 4>&-
    shoot "$2" "$3"
    ;;
  compare)
    (($# == 3)) || usage
    compare_folders "$2" "$3"
    ;;
  *) usage ;;
esac
