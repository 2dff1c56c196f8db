#!/usr/bin/env bash
# Run as root: builds a copy of the project as the unprivileged user nobody
# and runs the unit and window tests there, with no locale, no runtime folder
# and a home of its own, the way an ordinary contributor or a build machine
# runs them. Nothing of this machine changes; the copy is thrown away.
#
# With --windows, the copy is cross-built for Windows instead, against a copy
# of the Qt, ICU and uchardet that build-windows/ was built with, and its
# tests run under Wine as that user, in a Wine prefix of its own build
# folder: where Wine runs as root every file may be written, read-only or
# not. Without a build-windows/ (scripts/windows-build makes it) there is
# nothing to copy, and it ends with 77.
#
#   [JOBS=n] tests/as-user.sh [--windows] [USER]        (default nobody)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
windows=0
if [ "${1:-}" = --windows ]; then
  windows=1
  shift
fi
user=${1:-nobody}
jobs=${JOBS:-$(nproc)}
[ "$(id -u)" -eq 0 ] || { echo "as-user.sh switches users and needs root" >&2; exit 2; }
if ((windows)); then
  windows_prefix=$(sed -n 's/^WINDOWS_PREFIX:[A-Z]*=//p' "$root/build-windows/CMakeCache.txt" 2>/dev/null || true)
  if [ -z "$windows_prefix" ] || [ ! -d "$windows_prefix/bin" ]; then
    echo "SKIP: no Windows build in $root/build-windows (scripts/windows-build makes it)"
    exit 77
  fi
fi

tmp=$(mktemp -d /tmp/as-user.XXXXXX)
as_user() {
  # A login-free environment: no LANG or LC_*, no XDG_RUNTIME_DIR, no display.
  runuser -u "$user" -- env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$tmp/home" "$@" </dev/null
}
cleanup() {
  # The user's Wine processes end, and each wineserver has saved its
  # prefix's registry, before their folders go.
  local prefix
  for prefix in "$tmp"/src/build-windows/wine*/; do
    [ -e "$prefix/system.reg" ] || continue
    as_user env WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
    as_user env WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir "$tmp/home" "$tmp/src"
"$root/tests/copy-source.sh" "$tmp/src"
if ((windows)); then
  cp -a "$windows_prefix" "$tmp/mingw"
  # The .pc files of ICU and uchardet name the prefix they were installed
  # in, which the user may not be able to read (root's home): the copy's.
  sed -i "s|$windows_prefix|$tmp/mingw|g" "$tmp/mingw/lib/pkgconfig/"*.pc
fi
chown -R "$user:$(id -gn "$user")" "$tmp"
chmod 755 "$tmp"
echo "as $user ($(id "$user")), locale: $(as_user locale 2>/dev/null | sed -n 's/^LC_CTYPE=//p')"

if ((windows)); then
  as_user env WINDOWS_PREFIX="$tmp/mingw" WINDOWS_JOBS="$jobs" BUILD_DIR="$tmp/src/build-windows" \
    "$tmp/src/scripts/windows-build" --project-only >"$tmp/build.log" 2>&1 \
    || { tail -n 40 "$tmp/build.log" >&2; exit 1; }
  # windows_package (the installer made twice, the same bytes) checks the
  # build, not what a user may do: run as root only.
  as_user ctest --test-dir "$tmp/src/build-windows" --output-on-failure --parallel "$jobs" -E '^windows_package$'
  exit
fi
as_user cmake -S "$tmp/src" -B "$tmp/src/build" -G Ninja >"$tmp/configure.log" 2>&1 \
  || { cat "$tmp/configure.log" >&2; exit 1; }
as_user cmake --build "$tmp/src/build" --parallel "$jobs" >"$tmp/build.log" 2>&1 \
  || { tail -n 40 "$tmp/build.log" >&2; exit 1; }
as_user ctest --test-dir "$tmp/src/build" --output-on-failure --parallel "$jobs" \
  --label-exclude '^(root|network|wayland|lint|package|orca)$'
