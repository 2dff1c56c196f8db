#!/usr/bin/env bash
# Formats each manual page as man does for a reader and as lintian does for
# its check: fails on any warning of groff or man, and on a page whose
# headings and NAME line do not come out as written (a page read in the wrong
# encoding, or Cyrillic left as escapes, shows neither).
#   tests/manual-pages.sh PAGE...
set -uo pipefail
if ! command -v man >/dev/null || ! man --version >/dev/null 2>&1; then
  echo "SKIP: man (man-db) is not installed"
  exit 77
fi
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT

failed=0
for page in "$@"; do
  bad=0
  rendered=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$warnings")
  status=$?
  if [ "$status" -ne 0 ] || [ -s "$warnings" ]; then
    echo "FAIL: $page: man ended with $status and warned:"
    cat "$warnings"
    bad=1
  fi

  # Every heading stands alone on its line at the left margin.
  headings=0
  while IFS= read -r heading; do
    headings=$((headings + 1))
    if ! grep -qxF -e "$heading" <<<"$rendered"; then
      echo "FAIL: $page: the heading \"$heading\" is not shown as written"
      bad=1
    fi
  done < <(sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$page")
  [ "$headings" -ge 2 ] || { echo "FAIL: $page: no headings found"; bad=1; }

  # The NAME line, filled as it may be over several lines.
  name=$(sed -n '/^\.SH/{n;s/ \\- / - /;p;q}' "$page")
  if ! tr -s ' \n' '  ' <<<"$rendered" | grep -qF -e " $name "; then
    echo "FAIL: $page: the NAME line \"$name\" is not shown as written"
    bad=1
  fi
  [ "$bad" -eq 0 ] && echo "ok: $page ($headings headings and the NAME line as written, no warnings)"
  failed=$((failed | bad))
done
exit "$failed"
