#!/usr/bin/env bash
# Builds kestrix and converts the bundled example module, showing the
# console and both output files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target kestrix -j "$(nproc)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/sample.abs "$work/"
(cd "$work" && "$OLDPWD/build/release/kestrix" sample.abs) | iconv -f CP932 -t UTF-8
for f in "$work"/sample.SYM "$work"/sample.LIN; do
  echo "----- $(basename "$f")"
  cat "$f"
done
