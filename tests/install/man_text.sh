#!/usr/bin/env bash
# man/kestrix.txt is the man page rendered as plain UTF-8 text, for the Windows
# package (Windows has no man). This keeps it in step with man/kestrix.1:
#   man_text.sh <source dir>          fails when the text is out of date
#   man_text.sh <source dir> --write  renders it anew
# Without groff the check is skipped (exit status 77).
set -euo pipefail
source_dir=$1
command -v groff >/dev/null || { echo "groff not found: skipped"; exit 77; }
rendered=$(groff -k -t -man -Tutf8 -P-cbou "$source_dir/man/kestrix.1")
if [ "${2:-}" = --write ]; then
  printf '%s\n' "$rendered" >"$source_dir/man/kestrix.txt"
  exit 0
fi
if [ "$rendered" != "$(cat "$source_dir/man/kestrix.txt")" ]; then
  echo "man/kestrix.txt is not the rendering of man/kestrix.1; run: bash tests/install/man_text.sh . --write" >&2
  exit 1
fi
echo "man/kestrix.txt is in step with man/kestrix.1"
