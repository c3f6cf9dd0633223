#!/usr/bin/env bash
# Converts modules with two builds of kestrix and compares what each writes:
# both output files, the console and the exit status, byte for byte, in the
# four readings (plain, "-d", "-g", "-g -d"). For checking that a change of
# the code leaves the output as it was.
#   scripts/compare-outputs.sh [--modes "plain d g gd"] [--skip-first-line] OLD NEW MODULE...
#     --modes: the readings to compare (default: all four)
#     --skip-first-line: leave the banner, the console's first line, out of
#                        the comparison (for builds whose banners differ)
# The program is started under the name "kestrix", so that the echo of the
# command line is the same for both.
# Prints one line per module and reading that differs, and a summary; the
# status is 1 when anything differs.
set -euo pipefail
modes="plain d g gd"
skip_first=0
while [ $# -gt 0 ]; do
  case $1 in
    --modes) modes=$2; shift 2 ;;
    --skip-first-line) skip_first=1; shift ;;
    *) break ;;
  esac
done
if [ $# -lt 3 ]; then
  echo "usage: $0 [--modes \"plain d g gd\"] [--skip-first-line] OLD NEW MODULE..." >&2
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run <exe> <dir> <module> <switches...>: the outputs of one conversion in <dir>.
run() {
  local exe=$1 dir=$2 module=$3
  shift 3
  mkdir -p "$dir"
  cp "$module" "$dir/m.abs"
  local status=0
  (cd "$dir" && exec -a kestrix "$exe" m.abs "$@" >console.txt 2>&1) || status=$?
  echo "$status" >"$dir/status.txt"
  if [ $skip_first -eq 1 ]; then
    tail -n +2 "$dir/console.txt" >"$dir/console.rest" && mv "$dir/console.rest" "$dir/console.txt"
  fi
  rm -f "$dir/m.abs"
}

compared=0
differing=0
for module in "$@"; do
  for mode in $modes; do
    case $mode in
      plain) switches=() ;;
      d) switches=(-d) ;;
      g) switches=(-g) ;;
      gd) switches=(-g -d) ;;
      *) echo "unknown mode $mode" >&2; exit 2 ;;
    esac
    run "$old" "$work/old" "$module" "${switches[@]}"
    run "$new" "$work/new" "$module" "${switches[@]}"
    compared=$((compared + 1))
    for f in m.SYM m.LIN console.txt status.txt; do
      if ! cmp -s "$work/old/$f" "$work/new/$f"; then
        echo "DIFFERS: $module [$mode] $f"
        differing=$((differing + 1))
      fi
    done
    rm -rf "$work/old" "$work/new"
  done
done
echo "compared $compared conversions: $differing differing files"
[ $differing -eq 0 ]
