#!/usr/bin/env bash
# Builds kestrix (build/release/kestrix) and converts the bundled example
# modules, showing the console and the output files: the SYSROF module
# examples/sample.abs, and the ELF/DWARF module examples/sample_elf.abs in
# trace mode (-d). Installs only what building the program needs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --build-only
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIX_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target kestrix -j "$(nproc)"
program=$PWD/build/release/kestrix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/*.abs "$work/"
cd "$work"
show() {
  # The console goes through a pipe, so its messages stay Shift-JIS: iconv
  # makes them readable.
  "$program" "$@" | iconv -f CP932 -t UTF-8 -c
  local base=${1%.abs}
  for f in "$base.SYM" "$base.LIN"; do
    echo "----- $f"
    cat "$f"
    echo
  done
}
echo "===== SYSROF: kestrix sample.abs"
show sample.abs
echo "===== ELF/DWARF in trace mode: kestrix sample_elf.abs -d"
show sample_elf.abs -d
