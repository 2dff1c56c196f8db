#!/usr/bin/env bash
# The Windows installer and the portable zip, made twice from the same build
# a second apart: the same bytes both times; and nothing in them carries
# debugging sections (Windows never reads them; unstripped, mingw's C++
# runtime alone is 23 MB).
#
#   windows-package.sh BUILD_DIR SOURCE_DIR VERSION MAKENSIS OBJDUMP
set -euo pipefail
build=$1 source=$2 version=$3 makensis=$4 objdump=$5
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in 1 2; do
  ((run == 1)) || sleep 1.1
  cmake -DBUILD_DIR="$build" -DSOURCE_DIR="$source" -DVERSION="$version" -DMAKENSIS="$makensis" \
    -DOUTPUT_DIR="$work/$run" -P "$source/windows/installer.cmake" >/dev/null
done
name=racetally-vowelsort-$version
for file in "$name-setup.exe" "$name-windows.zip"; do
  [ -s "$work/1/$file" ] || fail "$file was not made"
  cmp "$work/1/$file" "$work/2/$file" || fail "$file differs between two runs"
  echo "same bytes twice: $file ($(stat -c %s "$work/1/$file") bytes)"
done

count=0
while IFS= read -r -d '' binary; do
  sections=$("$objdump" -h "$binary")
  if grep -q ' \.debug_' <<<"$sections"; then
    fail "${binary#"$work/1/$name/"} carries debugging sections"
  fi
  count=$((count + 1))
done < <(find "$work/1/$name" -type f \( -name '*.dll' -o -name '*.exe' \) -print0)
((count > 0)) || fail "no program or DLL in the install folder"
echo "no debugging sections in the $count programs and DLLs"
