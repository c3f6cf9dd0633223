#!/usr/bin/env bash
# Installs a configured and built tree into a temporary prefix and checks the
# layout: the program in bin/, the gzipped man page in share/man/man1/, the
# README, copyright file and gzipped changelog in share/doc/kestrix/, and
# that the man page renders without warnings where groff or man is available.
#   check_install.sh <cmake> <build dir>
set -euo pipefail
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "install layout: $*" >&2
  exit 1
}
program="$prefix/bin/kestrix"
page="$prefix/share/man/man1/kestrix.1.gz"
docs="$prefix/share/doc/kestrix"
[ -f "$program" ] && [ -x "$program" ] || fail "bin/kestrix missing or not executable"
[ -f "$page" ] || fail "share/man/man1/kestrix.1.gz missing"
for f in README.md copyright changelog.gz; do
  [ -f "$docs/$f" ] || fail "share/doc/kestrix/$f missing"
done
unexpected=$(cd "$prefix" && find . -type f ! -path ./bin/kestrix ! -path ./share/man/man1/kestrix.1.gz \
  ! -path ./share/doc/kestrix/README.md ! -path ./share/doc/kestrix/copyright \
  ! -path ./share/doc/kestrix/changelog.gz)
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"
gzip -t "$page" "$docs/changelog.gz" || fail "the man page or the changelog is not gzipped"

# The installed program runs: without arguments it shows its banner and
# fails with -1 (255).
console=$(cd "$prefix" && "$program") && status=0 || status=$?
[ "$status" -eq 255 ] || fail "installed program without arguments exited with $status"
[ "$(head -n 1 <<<"$console")" = "Vorna-C Sysrof(Ver2.00) or ELF/Dwarf2 or IEEE-695 Converter Tool Ver3.00E" ] ||
  fail "installed program printed: $console"

# The page renders with every warning on and none given.
if command -v groff >/dev/null; then
  warnings=$(gzip -dc "$page" | groff -k -Tutf8 -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "groff warnings: $warnings"
fi
if command -v man >/dev/null; then
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$prefix/man.err")
  [ ! -s "$prefix/man.err" ] || fail "man warnings: $(cat "$prefix/man.err")"
  for section in NAME SYNOPSIS OPTIONS "OUTPUT FILES" "EXIT STATUS" DIAGNOSTICS CAVEATS EXAMPLES "SEE ALSO"; do
    grep -q "^$section" <<<"$rendered" || fail "man page has no section $section"
  done
fi
echo "install layout ok: bin/kestrix, share/man/man1/kestrix.1.gz, share/doc/kestrix/{README.md,copyright,changelog.gz}"
