#!/usr/bin/env bash
# Start-up benchmark: on a private Xvfb server, starts each program and the
# bare Qt window with the same widgets (bench/minimal.cpp) RUNS times each,
# alternating, and prints the median time from start to the window's map,
# the peak memory, and the median of the pair-by-pair ratios.
#   bench/startup.sh [RUNS]       (after ./test or ./run has built build/)
#
# BUILD_DIR is the build that holds bench/ (default build/); PROGRAMS is the
# folder of the racetally and vowelsort to time (default: those of BUILD_DIR),
# for example /usr/bin, or usr/bin of the package unpacked with dpkg-deb -x.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD_DIR:-$root/build}" && pwd)
runs=${1:-20}
racetally="$build/racetally/racetally" vowelsort="$build/vowelsort/vowelsort"
if [ -n "${PROGRAMS:-}" ]; then
  programs=$(cd "$PROGRAMS" && pwd)
  racetally="$programs/racetally" vowelsort="$programs/vowelsort"
fi

tmp=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb=$!
read -r -t 20 number <"$tmp/display"
export DISPLAY=":$number"
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$tmp/runtime" && mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$root/examples/slova.txt" "$tmp/"
cd "$tmp"

echo "$(date -u +%Y-%m-%d), $(nproc) cores, $runs paired runs each; $racetally and $vowelsort"
"$build/bench/startwatch" "$runs" racetally "$racetally" -- minimal "$build/bench/minimal" race
"$build/bench/startwatch" "$runs" vowelsort "$vowelsort" -- minimal "$build/bench/minimal" words
