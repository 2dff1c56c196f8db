#!/usr/bin/env bash
# Run as root: builds a copy of the project as the unprivileged user nobody
# and runs the unit and window tests there, with no locale, no runtime folder
# and a home of its own, the way an ordinary contributor or a build machine
# runs them. Nothing of this machine changes; the copy is thrown away.
#
#   tests/as-user.sh [USER]        (default nobody)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
user=${1:-nobody}
[ "$(id -u)" -eq 0 ] || { echo "as-user.sh switches users and needs root" >&2; exit 2; }

tmp=$(mktemp -d /tmp/as-user.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/home" "$tmp/src"
"$root/tests/copy-source.sh" "$tmp/src"
chown -R "$user:$(id -gn "$user")" "$tmp/home" "$tmp/src"
chmod 755 "$tmp"

as_user() {
  # A login-free environment: no LANG or LC_*, no XDG_RUNTIME_DIR, no display.
  runuser -u "$user" -- env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$tmp/home" "$@" </dev/null
}
echo "as $user ($(id "$user")), locale: $(as_user locale 2>/dev/null | sed -n 's/^LC_CTYPE=//p')"
as_user cmake -S "$tmp/src" -B "$tmp/src/build" -G Ninja >"$tmp/configure.log" 2>&1 \
  || { cat "$tmp/configure.log" >&2; exit 1; }
as_user cmake --build "$tmp/src/build" --parallel "$(nproc)" >"$tmp/build.log" 2>&1 \
  || { tail -n 40 "$tmp/build.log" >&2; exit 1; }
as_user ctest --test-dir "$tmp/src/build" --output-on-failure --parallel "$(nproc)" \
  --label-exclude '^(root|network|wayland|lint|package|orca)$'
