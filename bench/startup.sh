#!/usr/bin/env bash
# Start-up benchmark, on a private Xvfb server under a private session bus.
#
#   bench/startup.sh [RUNS]         (after ./test or ./run has built build/)
#     starts each program and two bare Qt windows with the same widgets and
#     widget settings written out by hand (bench/minimal.cpp: one in Qt's
#     default font, one in the fonts the program's window ends up with, which
#     draws the very pixels the program draws) in turn, RUNS rounds (default
#     20), and prints the medians of the time from start to the first complete
#     paint and of the peak memory at that moment, the medians of the
#     round-by-round ratios and the pixels in which the first paints differ;
#     see bench/startwatch.cpp for how.
#
#   bench/startup.sh --callgrind
#     starts the same six windows once each under callgrind, ended by SIGTERM
#     at their first complete paint, and prints the instructions from exec to
#     that paint, then where each program's instructions beyond the bare
#     window in the default font go, and beyond the one in the same fonts
#     (bench/cgdiff.py). The profiles stay in
#     CALLGRIND_DIR (default build/bench/callgrind) for callgrind_annotate.
#
# BUILD_DIR is the build that holds bench/ (default build/); PROGRAMS is the
# folder of the racetally and vowelsort to time (default: those of BUILD_DIR),
# for example /usr/bin, or usr/bin of the package unpacked with dpkg-deb -x.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD_DIR:-$root/build}" && pwd)
mode=time runs=20
case "${1:-}" in
  --callgrind) mode=callgrind ;;
  "") ;;
  *) runs=$1 ;;
esac
racetally="$build/racetally/racetally" vowelsort="$build/vowelsort/vowelsort"
if [ -n "${PROGRAMS:-}" ]; then
  programs=$(cd "$PROGRAMS" && pwd)
  racetally="$programs/racetally" vowelsort="$programs/vowelsort"
fi
minimal="$build/bench/minimal" startwatch="$build/bench/startwatch"

# A desktop session has a session bus; without one, every Qt program would
# fork to try to start one (D-Bus autolaunch) and pay for that in its start.
if [ -z "${STARTUP_IN_SESSION:-}" ]; then
  STARTUP_IN_SESSION=1 exec dbus-run-session -- "$0" "$@"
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

if [ "$mode" = time ]; then
  echo "$(date -u +%Y-%m-%d), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg), $runs rounds; $racetally and $vowelsort"
  "$startwatch" "$runs" racetally "$racetally" -- minimal "$minimal" race -- minimal-fonts "$minimal" race fonts
  "$startwatch" "$runs" vowelsort "$vowelsort" -- minimal "$minimal" words -- minimal-fonts "$minimal" words fonts
  exit 0
fi

out=$(mkdir -p "${CALLGRIND_DIR:-$build/bench/callgrind}" && cd "${CALLGRIND_DIR:-$build/bench/callgrind}" && pwd)
rm -f "$out"/*.out
# A start under callgrind is some 50 times slower: a second without damage
# ends its first paint. A process the window forked would leave a profile
# of its own and make the count incomplete, so that is an error.
count() {
  local label=$1
  shift
  "$startwatch" --quiet 1000 --no-compare 1 "$label" \
    valgrind --tool=callgrind --callgrind-out-file="$out/$label.%p.out" "$@" >/dev/null 2>"$out/$label.log"
  local profiles=("$out/$label".*.out)
  if [ "${#profiles[@]}" -ne 1 ]; then
    echo "$label: ${#profiles[@]} processes profiled, see $out/$label.log" >&2
    exit 1
  fi
  mv "${profiles[0]}" "$out/$label.out"
}
count racetally "$racetally"
count vowelsort "$vowelsort"
for kind in race words; do
  count "minimal-$kind" "$minimal" "$kind"
  count "minimal-$kind-fonts" "$minimal" "$kind" fonts
done
echo "$(date -u +%Y-%m-%d), callgrind $(valgrind --version | cut -d- -f2), instructions from exec to the first complete paint"
for pair in race:racetally words:vowelsort; do
  kind=${pair%:*} program=${pair#*:}
  python3 "$root/bench/cgdiff.py" "$out/minimal-$kind.out" "$out/$program.out" "$out/minimal-$kind-fonts.out"
  # What is left against the window that draws the same pixels.
  python3 "$root/bench/cgdiff.py" "$out/minimal-$kind-fonts.out" "$out/$program.out"
done
