#!/usr/bin/env bash
# Checks the Debian package without changing this machine, then installs it,
# starts both programs and removes it again in a throwaway Debian root.
#
#   tests/package-check.sh BUILD_DIR
#
# On this machine: builds the package in Release in two folders with the same
# SOURCE_DATE_EPOCH and checks the two .deb files are byte-identical, lists
# its contents, runs lintian --pedantic (no error, no warning) and
# hardening-check. As root it then makes a minimal bookworm root with
# debootstrap (kept in BUILD_DIR/package-check/ with the downloaded packages,
# so later runs need the mirror only for what changed), copies it, installs
# the package there with apt-get, starts both programs on Xvfb, removes the
# package and throws the copy away. Without root that part is skipped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
work="$build/package-check"
mkdir -p "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo; echo "== $*"; }

tmp=$(mktemp -d)
run_root="$work/run-root"
cleanup() {
  # Every mount lives in a private namespace that is gone by now; never
  # delete through a mount point all the same.
  if [ -d "$run_root" ] && ! findmnt -rn -o TARGET | grep -qF "$run_root"; then
    rm -rf --one-file-system "$run_root"
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# The date of the newest changelog entry, as dpkg-buildpackage would take it.
stamp=$(sed -n 's/^ -- .*  \([A-Z][a-z][a-z], .*\)$/\1/p' "$root/packaging/changelog.in" | head -n 1)
SOURCE_DATE_EPOCH=$(date -d "$stamp" +%s)
export SOURCE_DATE_EPOCH
maintainer=$(sed -n 's/^PACKAGE_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")

step "two Release builds of the package (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
folders=("$work/build-a" "$work/build-in-another-folder")
build_package() {
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DPACKAGE_MAINTAINER="$maintainer" >"$1.log" 2>&1 \
    && cmake --build "$1" >>"$1.log" 2>&1 \
    && (cd "$1" && rm -f ./*.deb && cpack -G DEB >>"$1.log" 2>&1)
}
pids=()
for folder in "${folders[@]}"; do
  mkdir -p "$folder"
  build_package "$folder" &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { tail -n 30 "${folders[$i]}.log" >&2; fail "building the package in ${folders[$i]}"; }
done
debs=()
for folder in "${folders[@]}"; do
  debs+=("$(ls "$folder"/racetally-vowelsort_*.deb)")
done
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

step "reproducible"
if ! cmp "${debs[0]}" "${debs[1]}"; then
  for d in "${debs[@]}"; do dpkg-deb --contents "$d" >"$tmp/$(basename "$(dirname "$d")").list"; done
  diff "$tmp"/build-a.list "$tmp"/build-in-another-folder.list >&2 || true
  fail "the two builds differ"
fi
echo "the builds in ${folders[0]#"$build"/} and ${folders[1]#"$build"/} are byte-identical ($(sha256sum "$deb" | cut -c1-16)...)"

step "dpkg-deb"
dpkg-deb --info "$deb" | sed -n '/^ Package:/,$p'
dpkg-deb --contents "$deb" | awk '{print $1, $6}' | tee "$tmp/contents"
for path in usr/bin/racetally usr/bin/vowelsort \
  usr/share/doc/racetally-vowelsort/copyright usr/share/doc/racetally-vowelsort/changelog.gz \
  usr/share/lintian/overrides/racetally-vowelsort \
  usr/share/man/man1/racetally.1.gz usr/share/man/man1/vowelsort.1.gz; do
  grep -q " \./$path\$" "$tmp/contents" || fail "$path is not in the package"
done
for program in racetally vowelsort; do
  id=io.github.racetally_vowelsort.$program
  for path in usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$program.svg \
    usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/$program.png; do
    grep -q " \./$path\$" "$tmp/contents" || fail "$path is not in the package"
  done
done
[ "$(dpkg-deb --field "$deb" Section)" = education ] || fail "Section is not education"
dpkg-deb --field "$deb" Recommends | grep -qw qt6-wayland || fail "qt6-wayland is not recommended"

step "lintian --pedantic"
# Overridden tags are shown (O:) but are not errors or warnings.
lintian --pedantic --display-info --show-overrides --fail-on none "$deb" 2>&1 | tee "$tmp/lintian"
! grep -q '^[EW]: ' "$tmp/lintian" || fail "lintian"
echo "lintian: no error, no warning"

step "AppStream, as installed"
dpkg-deb -x "$deb" "$tmp/unpacked"
# The metadata together with the desktop entries and icons it points to.
appstreamcli validate-tree --no-net --pedantic "$tmp/unpacked" || fail "appstreamcli validate-tree"

step "hardening-check"
for program in racetally vowelsort; do
  binary="$tmp/unpacked/usr/bin/$program"
  # Fortify Source is checked on the compile lines below: hardening-check
  # looks for *_chk calls, and the compiler emits none where every size is
  # known or none is, which it reports as "only unprotected functions".
  # Control flow protection needs a C library built for it, which bookworm's
  # is not, and dpkg-buildflags of bookworm does not ask for it.
  hardening-check --verbose "$binary" || true
  hardening-check --nofortify --nocfprotection --quiet "$binary" || fail "hardening-check $program"
  ! readelf -d "$binary" | grep -E 'RPATH|RUNPATH' || fail "$program carries a search path"
  file "$binary" | grep -q ', stripped' || fail "$program is not stripped"
done
units=$(grep -c '"command"' "${folders[0]}/compile_commands.json")
fortified=$(grep '"command"' "${folders[0]}/compile_commands.json" | grep -c -- '-D_FORTIFY_SOURCE=2 .*-O2')
((units > 0 && units == fortified)) || fail "only $fortified of $units units built with -D_FORTIFY_SOURCE=2 -O2"
echo "both binaries: no RUNPATH, stripped; all $units compiled units have -D_FORTIFY_SOURCE=2 with -O2"

step "install, start and remove in a throwaway Debian root"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: debootstrap, chroot and the mounts inside it need root; this runs as $(id -un)."
  echo "PASS: the package checks on this machine (the Debian root part skipped)"
  exit 0
fi

base="$work/bookworm"
archives="$work/apt-archives"
mkdir -p "$archives/partial"
if [ ! -f "$base/.ready" ]; then
  echo "making the Debian root in $base (debootstrap --variant=minbase bookworm), kept for later runs"
  rm -rf --one-file-system "$base.new"
  debootstrap --variant=minbase --cache-dir="$archives" bookworm "$base.new" http://deb.debian.org/debian \
    >"$work/debootstrap.log" 2>&1 || { tail -n 20 "$work/debootstrap.log" >&2; fail "debootstrap"; }
  cat >"$base.new/etc/apt/sources.list" <<'SOURCES'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
  # Nothing installed here may start a service.
  printf '#!/bin/sh\nexit 101\n' >"$base.new/usr/sbin/policy-rc.d"
  chmod 755 "$base.new/usr/sbin/policy-rc.d"
  cp /etc/resolv.conf "$base.new/etc/resolv.conf"
  chroot "$base.new" apt-get update -q >"$work/apt-update.log" 2>&1 || { cat "$work/apt-update.log" >&2; fail "apt-get update in the root"; }
  touch "$base.new/.ready"
  rm -rf --one-file-system "$base"
  mv "$base.new" "$base"
fi

rm -rf --one-file-system "$run_root"
cp -a "$base" "$run_root"
cp /etc/resolv.conf "$run_root/etc/resolv.conf"
mkdir -p -m 700 "$run_root/tmp/runtime"
cp "$deb" "$run_root/tmp/"
# A command in the copy, with /proc and the package cache mounted in a mount
# namespace of its own, so nothing stays mounted when it ends.
in_root() {
  unshare --mount --propagation private -- bash -c '
    r=$1; shift
    mount -t proc proc "$r/proc" && mount --bind "$ARCHIVES" "$r/var/cache/apt/archives" \
      && exec chroot "$r" /usr/bin/env -u XDG_RUNTIME_DIR XDG_RUNTIME_DIR=/tmp/runtime HOME=/root "$@"' \
    bash "$run_root" "$@"
}
export ARCHIVES="$archives"
install_package() {
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "/tmp/$(basename "$deb")" </dev/null >"$work/apt-install.log" 2>&1
}
if ! install_package; then
  echo "installing failed; the package lists may be old: apt-get update and again"
  in_root apt-get update -q >>"$work/apt-install.log" 2>&1 || true
  install_package || { tail -n 30 "$work/apt-install.log" >&2; fail "apt-get install in the Debian root"; }
  # Keep the fresh lists for the next run.
  rm -rf "$base/var/lib/apt/lists" && cp -a "$run_root/var/lib/apt/lists" "$base/var/lib/apt/lists"
fi
grep -E '^(Setting up|Unpacking) racetally-vowelsort' "$work/apt-install.log" | sed 's/^/  /'
echo "installed with $(grep -c '^Setting up' "$work/apt-install.log") packages set up"

for program in racetally vowelsort; do
  version=$(in_root "/usr/bin/$program" -platform offscreen --version 2>/dev/null)
  echo "$program --version: $version"
  [[ "$version" == "$program "* ]] || fail "installed $program does not answer --version"
  # What x11-session.sh starts: the installed program inside the root.
  cat >"$tmp/$program-in-root" <<WRAPPER
#!/usr/bin/env bash
export ARCHIVES='$archives'
$(declare -f in_root)
run_root='$run_root'
in_root sh -c 'cd /work && exec /usr/bin/$program'
WRAPPER
  chmod +x "$tmp/$program-in-root"
done
mkdir -p "$run_root/work"
cp "$root/examples/slova.txt" "$run_root/work/"
# Xvfb listens on an abstract socket too, which the root reaches as it is.
bash "$root/tests/x11-session.sh" "$tmp/racetally-in-root" "РЕЗУЛЬТАТЫ  кросса" 372,260 --click 168,260 \
  --dir "$run_root/work"
bash "$root/tests/x11-session.sh" "$tmp/vowelsort-in-root" Form1 468,192 --click 468,96 --click 468,144 \
  --dir "$run_root/work"
[ -s "$run_root/work/sort.txt" ] || fail "the installed vowelsort wrote no sort.txt"
echo "sort.txt: $(wc -l <"$run_root/work/sort.txt") lines"

in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q racetally-vowelsort </dev/null >"$work/apt-purge.log" 2>&1 \
  || { tail -n 20 "$work/apt-purge.log" >&2; fail "apt-get purge in the Debian root"; }
! in_root dpkg-query -W racetally-vowelsort >/dev/null 2>&1 || fail "the package is still installed"
left=()
while read -r path; do
  [ -e "$run_root/$path" ] && [ ! -d "$run_root/$path" ] && left+=("$path")
done < <(awk '{print $2}' "$tmp/contents")
((${#left[@]} == 0)) || fail "left behind after purge: ${left[*]}"
echo "PASS: built twice alike, lintian and hardening-check clean; installed, started and removed in a Debian root"
