#!/usr/bin/env bash
# Fails on any clang-format difference or clang-tidy warning in the project's
# own sources (.clang-format, .clang-tidy); Qt's headers and the files moc
# generates are not checked.
#   tests/lint.sh BUILD_DIR        (BUILD_DIR holds compile_commands.json)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd) # absolute: the paths in compile_commands.json are
cd "$root"
for tool in clang-format clang-tidy; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find textfiles numbers desktop racetally vowelsort tools tests bench fuzz -name '*.cpp' -o -name '*.h')
clang-format --dry-run -Werror "${sources[@]}"
echo "clang-format: ${#sources[@]} files clean"

# Translation units of this build that are ours (not under the build tree).
mapfile -t units < <(sed -n 's/^ *"file": "\(.*\)",\?$/\1/p' "$build/compile_commands.json" | grep -v "^$build/" | grep "^$root/" | sort -u)
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet 2>/dev/null
echo "clang-tidy: ${#units[@]} files clean"
