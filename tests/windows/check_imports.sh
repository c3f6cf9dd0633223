#!/usr/bin/env bash
# Checks that a Windows executable needs no DLL beyond those of Windows
# itself (KERNEL32, msvcrt and the api-ms-win-* sets): the C++ run-time and
# the thread library must be linked in statically.
#   check_imports.sh <objdump for PE files> <program.exe>
set -euo pipefail
objdump=$1
program=$2
dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$dlls" ] || { echo "no DLL imports found in $program" >&2; exit 1; }
echo "$program imports:" $dlls
foreign=$(grep -viE '^(kernel32|msvcrt|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$dlls" || true)
if [ -n "$foreign" ]; then
  echo "not a system DLL:" $foreign >&2
  exit 1
fi
