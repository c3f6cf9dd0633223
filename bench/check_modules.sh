#!/usr/bin/env bash
# The generator's small DWARF modules as llvm-dwarfdump reads them: well
# formed (--verify) and of the shape their builders describe, so that a
# conversion that goes wrong on them is the converter's fault, not theirs.
#   check_modules.sh <kestrix_bench_generate> <llvm-dwarfdump>
set -euo pipefail
gen=$1 dump=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# count TEXT FILE: the lines of FILE that hold TEXT.
count() { grep -cF -- "$1" "$2" || true; }

for kind in elf-wide-struct elf-wide-struct-standard elf-struct-chain elf-struct-chain-standard elf-realcode-seed; do
  file=$work/$kind.elf
  "$gen" "$kind" 1 "$file"
  "$dump" --verify "$file" >"$work/verify" 2>&1 || { fail "$kind: llvm-dwarfdump --verify"; cat "$work/verify"; }
  "$dump" --debug-info --debug-line "$file" >"$work/$kind.txt" 2>/dev/null
done

for kind in elf-wide-struct elf-wide-struct-standard; do
  text=$work/$kind.txt
  # 10,000 ints and 10,000 members of them: 4 * 10,000 * 10,000 bytes.
  [ "$(count DW_TAG_member "$text")" = 20000 ] || fail "$kind: not 20,000 members"
  [ "$(count 'DW_AT_byte_size	(0x17d78400)' "$text")" = 1 ] || fail "$kind: no structure of 400,000,000 bytes"
  # Named once, and the type of 10,000 members and of v.
  [ "$(count '"ints")' "$text")" = 10001 ] || fail "$kind: not 10,000 members of ints"
  [ "$(count '"wide")' "$text")" = 2 ] || fail "$kind: v is not of wide"
done
bytes=$(stat -c %s "$work/elf-wide-struct.elf")
[ "$bytes" -ge 320000 ] && [ "$bytes" -le 335000 ] || fail "elf-wide-struct: $bytes bytes, not about 327 KB"

for kind in elf-struct-chain elf-struct-chain-standard; do
  text=$work/$kind.txt
  # A1 to A30, two members each; A30 holds 2^30 unsigned chars.
  [ "$(count DW_TAG_member "$text")" = 60 ] || fail "$kind: not 60 members"
  [ "$(count 'DW_AT_byte_size	(0x40000000)' "$text")" = 1 ] || fail "$kind: no structure of 2^30 bytes"
  [ "$(count '"A29")' "$text")" = 3 ] || fail "$kind: A30 does not hold two A29"
  [ "$(count '"A30")' "$text")" = 2 ] || fail "$kind: chain is not of A30"
done

# The seed: its 12 structures, at least one pointing at itself, and rows.
text=$work/elf-realcode-seed.txt
[ "$(count DW_TAG_structure_type "$text")" = 12 ] || fail "elf-realcode-seed: not 12 structures"
grep -q 'DW_AT_name	("pNext")\|DW_AT_name	("pPrev")' "$text" || fail "elf-realcode-seed: no list node"
[ "$(count end_sequence "$text")" = 2 ] || fail "elf-realcode-seed: not two line sequences"

[ $failed = 0 ] && echo "the modules are what their builders describe"
exit $failed
