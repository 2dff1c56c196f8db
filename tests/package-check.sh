#!/usr/bin/env bash
# Builds the Debian package, installs it into this machine with apt-get,
# starts each installed program on Xvfb and checks its window and exit, then
# removes the package again.
#   tests/package-check.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/racetally-vowelsort_*.deb | head -n 1)
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Depends
removed=no
remove() { [ "$removed" = yes ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -q racetally-vowelsort >/dev/null; removed=yes; }
trap remove EXIT
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "$deb" </dev/null >/dev/null

for f in /usr/bin/racetally /usr/bin/vowelsort /usr/share/applications/racetally.desktop \
         /usr/share/applications/vowelsort.desktop /usr/share/icons/hicolor/scalable/apps/racetally.svg \
         /usr/share/icons/hicolor/scalable/apps/vowelsort.svg; do
  [ -f "$f" ] || { echo "FAIL: $f not installed" >&2; exit 1; }
done
work=$(mktemp -d)
cp "$root/examples/slova.txt" "$work/"
bash "$root/tests/x11-session.sh" /usr/bin/racetally "РЕЗУЛЬТАТЫ  кросса" 372,260 --click 168,260
bash "$root/tests/x11-session.sh" /usr/bin/vowelsort Form1 468,192 --click 468,96 --click 468,144 --dir "$work"
[ -s "$work/sort.txt" ] || { echo "FAIL: installed vowelsort wrote no sort.txt" >&2; exit 1; }
rm -rf "$work"
remove
dpkg-query -W racetally-vowelsort >/dev/null 2>&1 && { echo "FAIL: package still installed" >&2; exit 1; }
echo "PASS: package installs, both programs start and end, package removed"
