#!/usr/bin/env bash
# Copies the project's files as committed or about to be, and none of a build,
# into DIR: from git where the checkout is one, else the tree without build
# folders.
#
#   tests/copy-source.sh DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
if git -C "$root" rev-parse --show-toplevel >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard \
    | xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh \
    | tar --null -T - -cf -) | tar -C "$1" -xf -
else
  tar -C "$root" --exclude='./build*' --exclude=./.git --exclude='./obj-*' -cf - . | tar -C "$1" -xf -
fi
