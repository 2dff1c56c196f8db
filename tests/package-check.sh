#!/usr/bin/env bash
# Makes the release tarball, builds the Debian packages from it the way a
# build machine does and checks the result, all inside throwaway Debian roots,
# leaving this machine as it was.
#
#   tests/package-check.sh BUILD_DIR
#
# Needs root (debootstrap, chroot, mounts) and, to fill its cache, the network.
# Kept in $PACKAGE_CHECK_CACHE (default BUILD_DIR/package-check): a minimal
# bookworm root, the same root with the Build-Depends, and the downloaded
# packages, so later runs need the mirror only for what changed.
#
#  0. scripts/release-tarball --worktree, twice: the same bytes both times.
#  1. In a copy of the root with the Build-Depends, with no network, as an
#     ordinary user: the tarball unpacked with debian/ added, the tarball
#     beside it as the .orig.tar.xz, and
#     dpkg-buildpackage -us -uc twice, in two folders, with umask 022 and 002,
#     in two time zones, one after the other, the second with
#     DEB_BUILD_OPTIONS=nocheck and the nocheck profile, the test tools of
#     Build-Depends purged. The binary packages must be byte-identical.
#  2. lintian --pedantic on the .changes: no error and no warning but
#     initial-upload-closes-no-bugs (the first entry of debian/changelog, at
#     revision -1, closes no bug: there is no ITP bug to close yet).
#  3. In a copy of the minimal root: apt-get install of both packages, both
#     programs answer --version, autopkgtest (debian/tests) passes, the
#     packages purge without leaving a file.
# Exits 77 (skipped) without root or without debootstrap.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
cache="${PACKAGE_CHECK_CACHE:-$build/package-check}"
started=$(date +%s)

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo; echo "== $* ($(($(date +%s) - started)) s)"; }

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: debootstrap, chroot and the mounts need root; this runs as $(id -un)."
  exit 77
fi
for tool in debootstrap unshare chroot; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

mkdir -p "$cache/apt-archives/partial"
archives="$cache/apt-archives"
base="$cache/bookworm"
buildroot="$cache/bookworm-build"
work=$(mktemp -d "$cache/run.XXXXXX")
host_packages=$(dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sha256sum)
cleanup() {
  # The logs of the last run stay for a look afterwards.
  rm -rf "$cache/last-logs" && mkdir -p "$cache/last-logs" && cp "$work"/*.log "$work"/lintian "$cache/last-logs/" 2>/dev/null || true
  # Every mount lives in a namespace that is gone by now; never delete
  # through a mount point all the same.
  if ! findmnt -rn -o TARGET | grep -qF "$work"; then
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT

# A command in the Debian root $1, with /proc, /dev/shm and the package cache
# mounted in a mount namespace of its own, so nothing stays mounted when it
# ends. With NO_NETWORK=1 it runs in a network namespace with only loopback.
in_root() {
  local r=$1 net=()
  shift
  [ "${NO_NETWORK:-0}" = 1 ] && net=(--net)
  NET="${net[*]}" unshare --mount --propagation private "${net[@]}" -- bash -c '
    r=$1; shift
    mount -t proc proc "$r/proc" && mount -t tmpfs -o mode=1777 tmpfs "$r/dev/shm" \
      && mount --bind "$ARCHIVES" "$r/var/cache/apt/archives" \
      && { [ -z "$NET" ] || ip link set lo up 2>/dev/null || true; } \
      && exec chroot "$r" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"' \
    bash "$r" "$@"
}
export ARCHIVES="$archives"
apt_in() {
  local r=$1
  shift
  in_root "$r" env DEBIAN_FRONTEND=noninteractive apt-get -q -y --no-install-recommends "$@" </dev/null
}
# The project's files as committed or about to be: none of a build.
copy_source() {
  "$root/tests/copy-source.sh" "$1"
}

step "the minimal Debian root"
if [ ! -f "$base/.ready" ]; then
  echo "making $base (debootstrap --variant=minbase bookworm), kept for later runs"
  rm -rf --one-file-system "$base.new"
  debootstrap --variant=minbase --cache-dir="$archives" bookworm "$base.new" http://deb.debian.org/debian \
    >"$cache/debootstrap.log" 2>&1 || { tail -n 20 "$cache/debootstrap.log" >&2; fail "debootstrap"; }
  cat >"$base.new/etc/apt/sources.list" <<'SOURCES'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
  # Nothing installed here may start a service.
  printf '#!/bin/sh\nexit 101\n' >"$base.new/usr/sbin/policy-rc.d"
  chmod 755 "$base.new/usr/sbin/policy-rc.d"
  cp /etc/resolv.conf "$base.new/etc/resolv.conf"
  apt_in "$base.new" update >"$cache/apt-update.log" 2>&1 || { cat "$cache/apt-update.log" >&2; fail "apt-get update"; }
  touch "$base.new/.ready"
  rm -rf --one-file-system "$base"
  mv "$base.new" "$base"
fi
echo "$base: $(in_root "$base" dpkg-query -W | wc -l) packages"

step "the root with the Build-Depends"
key=$(cat "$root/debian/control" "$base/.ready" | sha256sum | cut -c1-16)
if [ "$(cat "$buildroot/.ready" 2>/dev/null)" != "$key" ]; then
  rm -rf --one-file-system "$buildroot.new"
  cp -a "$base" "$buildroot.new"
  cp /etc/resolv.conf "$buildroot.new/etc/resolv.conf"
  copy_source "$buildroot.new/tmp/control-only"
  { apt_in "$buildroot.new" update && apt_in "$buildroot.new" build-dep /tmp/control-only; } \
    >"$cache/build-dep.log" 2>&1 || { tail -n 30 "$cache/build-dep.log" >&2; fail "apt-get build-dep"; }
  rm -rf "$buildroot.new/tmp/control-only"
  in_root "$buildroot.new" useradd -m builder
  echo "$key" >"$buildroot.new/.ready"
  rm -rf --one-file-system "$buildroot"
  mv "$buildroot.new" "$buildroot"
fi
echo "$buildroot: $(in_root "$buildroot" dpkg-query -W | wc -l) packages"

step "the release tarball, twice"
tarball=$("$root/scripts/release-tarball" -o "$work/release" --worktree)
again=$("$root/scripts/release-tarball" -o "$work/release-again" --worktree)
cmp "$tarball" "$again" || fail "scripts/release-tarball made two different tarballs"
name=$(basename "$tarball" .tar.xz)
upstream=${name##*-}
echo "$(basename "$tarball"): $(stat -c %s "$tarball") bytes, the same both times ($(sha256sum <"$tarball" | cut -c1-16)...)"
# A source folder: the tarball unpacked, and the packaging, debian/, which
# the tarball leaves out, as committed or about to be.
copy_source "$work/checkout"
unpack_source() {
  mkdir -p "$1" && tar -C "$1" --strip-components=1 -xJf "$tarball" && cp -a "$work/checkout/debian" "$1/"
}

step "two builds with dpkg-buildpackage from the tarball, as an ordinary user, without network"
broot="$work/build-root"
cp -a "$buildroot" "$broot"
folders=(/home/builder/a/racetally-vowelsort "/home/builder/in/another/folder/$name")
umasks=(022 002)
zones=(UTC JST-9)
options=("parallel=$(nproc)" "parallel=$(nproc) nocheck")
for i in 0 1; do
  folder=${folders[$i]}
  unpack_source "$broot$folder"
  cp "$tarball" "$broot$(dirname "$folder")/racetally-vowelsort_$upstream.orig.tar.xz"
  in_root "$broot" chown -R builder:builder "/home/builder"
  log="$work/build-$i.log"
  profiles=()
  if [[ ${options[$i]} == *nocheck* ]]; then
    # A nocheck build has only the Build-Depends outside <!nocheck>: the
    # test tools go, and configuring must not miss them.
    mapfile -t tools < <(sed -n '/^Build-Depends:/,/^[A-Z]/s/^ \([a-z0-9.+-]*\) <!nocheck>,$/\1/p' "$root/debian/control")
    apt_in "$broot" purge "${tools[@]}" >"$work/purge-test-tools.log" 2>&1 \
      || { tail -n 20 "$work/purge-test-tools.log" >&2; fail "purging the test tools"; }
    profiles=(-Pnocheck)
    echo "test tools purged for the nocheck build: ${tools[*]}"
  fi
  # Different times as well: the second build starts after the first ends.
  NO_NETWORK=1 in_root "$broot" runuser -u builder -- env HOME=/home/builder TZ="${zones[$i]}" \
    DEB_BUILD_OPTIONS="${options[$i]}" sh -c 'umask "$1" && cd "$2" && shift 2 && exec dpkg-buildpackage -us -uc "$@"' \
    sh "${umasks[$i]}" "$folder" "${profiles[@]}" >"$log" 2>&1 </dev/null \
    || { tail -n 60 "$log" >&2; fail "dpkg-buildpackage in $folder"; }
  echo "built in $folder (umask ${umasks[$i]}, TZ=${zones[$i]}, DEB_BUILD_OPTIONS=${options[$i]})"
done
grep -E '^(100% tests passed|[0-9]+% tests passed)|tests failed out of' "$work/build-0.log" | sed 's/^/  dh_auto_test: /'
grep -q 'tests passed, 0 tests failed\|100% tests passed' "$work/build-0.log" || fail "dh_auto_test ran no tests"
# It needs dbus and at-spi2-core from Build-Depends, and skips without them.
grep -Eq 'Test +#[0-9]+: tst_accessibility_events \.+ +Passed' "$work/build-0.log" \
  || fail "dh_auto_test did not pass tst_accessibility_events"
echo "  dh_auto_test: tst_accessibility_events passed"
dsc=$(cd "$broot$(dirname "${folders[0]}")" && ls ./*.dsc)
grep -qx 'Format: 3.0 (quilt)' "$broot$(dirname "${folders[0]}")/$dsc" || fail "${dsc#./} is not 3.0 (quilt)"
echo "${dsc#./}: 3.0 (quilt), from racetally-vowelsort_$upstream.orig.tar.xz"
# Debian's flags (dpkg-buildflags) and the project's -Wall -Wextra -Wpedantic.
! grep -nE '\.(cpp|h):[0-9]+:[0-9]+: warning:' "$work/build-0.log" || fail "the build warns"
echo "no compiler warning"

step "reproducible"
out_a="$broot$(dirname "${folders[0]}")" out_b="$broot$(dirname "${folders[1]}")"
mapfile -t debs < <(cd "$out_a" && ls ./*.deb)
((${#debs[@]} > 0)) || fail "no .deb made"
for deb in "${debs[@]}"; do
  cmp "$out_a/$deb" "$out_b/$deb" || fail "$deb differs between the two builds"
  echo "${deb#./}: $(stat -c %s "$out_a/$deb") bytes, byte-identical ($(sha256sum <"$out_a/$deb" | cut -c1-16)...)"
done
# Each program in a package of its own, with what goes with it and nothing
# of the other.
declare -A files=(
  [racetally]="usr/bin/racetally usr/share/doc/racetally/copyright
    usr/share/applications/io.github.racetally_vowelsort.racetally.desktop
    usr/share/metainfo/io.github.racetally_vowelsort.racetally.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/racetally.svg usr/share/icons/hicolor/48x48/apps/racetally.png"
  [vowelsort]="usr/bin/vowelsort usr/share/doc/vowelsort/copyright
    usr/share/applications/io.github.racetally_vowelsort.vowelsort.desktop
    usr/share/metainfo/io.github.racetally_vowelsort.vowelsort.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/vowelsort.svg usr/share/icons/hicolor/48x48/apps/vowelsort.png
    usr/share/doc/vowelsort/examples/slova.txt"
)
packaged=()
: >"$work/contents"
for package in racetally vowelsort; do
  other=$([ $package = racetally ] && echo vowelsort || echo racetally)
  deb="$out_a/$(cd "$out_a" && ls "${package}"_*.deb)"
  packaged+=("$deb")
  echo "-- $package"
  dpkg-deb --info "$deb" | sed -n '/^ Package:/,$p'
  dpkg-deb --contents "$deb" | awk '{print $1, $6}' | tee "$work/contents-$package" >>"$work/contents"
  cat "$work/contents-$package"
  # Its manual page in every language of man/ (man/PROGRAM.1, man/LANG/PROGRAM.1).
  mapfile -t pages < <(cd "$work/checkout" && find man -name "$package.1" | sort)
  ((${#pages[@]} > 0)) || fail "no manual page of $package in man/"
  for page in "${pages[@]}"; do
    lang=$(dirname "$page")
    files[$package]+=" usr/share/man${lang#man}/man1/$package.1.gz"
  done
  for path in ${files[$package]}; do
    grep -q " \./$path\$" "$work/contents-$package" || fail "$path is not in $package"
  done
  ! grep -E "[./]$other([./]|$)" "$work/contents-$package" || fail "$package holds files of $other"
  depends=$(dpkg-deb --field "$deb" Depends)
  [[ $depends != *qt6-qpa-plugins* ]] || fail "$package: Depends names qt6-qpa-plugins"
  [[ $depends == *fonts-liberation2* && $depends == *fonts-dejavu-core* ]] || fail "$package: Depends lacks the fonts: $depends"
  dpkg-deb --field "$deb" Recommends | grep -qw qt6-translations-l10n || fail "$package: qt6-translations-l10n is not recommended"
  dpkg-deb -x "$deb" "$work/unpacked-$package"
  ! readelf -d "$work/unpacked-$package/usr/bin/$package" | grep -E 'RPATH|RUNPATH' || fail "$package carries a search path"
done

step "lintian --pedantic on the .changes"
apt_in "$broot" install lintian >"$work/lintian-install.log" 2>&1 \
  || { tail -n 20 "$work/lintian-install.log" >&2; fail "installing lintian"; }
changes=$(cd "$out_a" && ls ./*.changes)
# Overridden tags are shown (O:) but are neither errors nor warnings.
NO_NETWORK=1 in_root "$broot" runuser -u builder -- env HOME=/home/builder \
  lintian --pedantic --display-info --show-overrides --fail-on none "$(dirname "${folders[0]}")/${changes#./}" \
  2>&1 | tee "$work/lintian"
! grep -E '^[EW]: ' "$work/lintian" | grep -v ' initial-upload-closes-no-bugs' || fail "lintian"
echo "lintian: no error, no warning but initial-upload-closes-no-bugs"

step "install, autopkgtest and purge in a copy of the minimal root"
troot="$work/test-root"
cp -a "$base" "$troot"
cp /etc/resolv.conf "$troot/etc/resolv.conf"
mkdir -p "$troot/tmp/debs"
cp "${packaged[@]}" "$troot/tmp/debs/"
unpack_source "$troot/tmp/source"
debs_in_root=()
for deb in "${packaged[@]}"; do debs_in_root+=("/tmp/debs/$(basename "$deb")"); done
apt_in "$troot" update >"$work/apt-install.log" 2>&1 || true
apt_in "$troot" install "${debs_in_root[@]}" >>"$work/apt-install.log" 2>&1 \
  || { tail -n 30 "$work/apt-install.log" >&2; fail "apt-get install of the packages"; }
echo "installed with $(grep -c '^Setting up' "$work/apt-install.log") packages set up"
for program in racetally vowelsort; do
  in_root "$troot" "/usr/bin/$program" --version >"$work/version" 2>"$work/version-err"
  [[ "$(cat "$work/version")" == "$program "* ]] || fail "installed $program does not answer --version"
  [ ! -s "$work/version-err" ] || fail "$program --version wrote on stderr: $(cat "$work/version-err")"
  echo "$program --version: $(cat "$work/version"), nothing on stderr"
done
apt_in "$troot" install autopkgtest >"$work/autopkgtest-install.log" 2>&1 \
  || { tail -n 20 "$work/autopkgtest-install.log" >&2; fail "installing autopkgtest"; }
in_root "$troot" autopkgtest --output-dir /tmp/autopkgtest-out "${debs_in_root[@]}" /tmp/source/ -- null \
  >"$work/autopkgtest.log" 2>&1 </dev/null || { cat "$work/autopkgtest.log" >&2; fail "autopkgtest"; }
# autopkgtest ends each test with a line "NAME   PASS" (or FAIL, SKIP ...).
grep -E '^[a-z-]+ +(PASS|FAIL|SKIP|FLAKY)' "$work/autopkgtest.log" | sed 's/^/  autopkgtest: /'
for test in command-line buttons; do
  grep -Eq "^$test +PASS" "$work/autopkgtest.log" || fail "autopkgtest: $test did not pass"
done
in_root "$troot" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q racetally vowelsort </dev/null \
  >"$work/apt-purge.log" 2>&1 || { tail -n 20 "$work/apt-purge.log" >&2; fail "apt-get purge"; }
for package in racetally vowelsort; do
  ! in_root "$troot" dpkg-query -W "$package" >/dev/null 2>&1 || fail "$package is still installed"
done
left=()
while read -r _ path; do
  [ -e "$troot/$path" ] && [ ! -d "$troot/$path" ] && left+=("$path")
done <"$work/contents"
((${#left[@]} == 0)) || fail "left behind after purge: ${left[*]}"
echo "purged: none of their files is left"

[ "$(dpkg-query -W -f='${Package} ${Version} ${Status}\n' | sha256sum)" = "$host_packages" ] \
  || fail "the packages of this machine changed"
echo "PASS: the tarball made twice alike, both packages built from it twice alike as an ordinary user" \
  "without network, lintian clean, autopkgtest passed, installed and purged; this machine unchanged ($(($(date +%s) - started)) s)"
