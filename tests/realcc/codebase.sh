#!/usr/bin/env bash
# Builds the module of a real C code base from the upstream tarball of its
# Debian source package (scripts/install-deps.sh --codebases fetches them):
#   codebase.sh <lua|sqlite3> <orig tarball> <build folder> <linker script>
#               <cross gcc> <cross ld> <C library headers>
# The code is compiled for a Cortex-M as a developer of such a target
# builds it (-mcpu=cortex-m3 -mthumb -O2 -gdwarf-4, newlib's headers), and
# linked with the address map of the other real modules; what the target's
# C library would provide stays unresolved. Writes <build folder>/module.elf.
#   lua: every file of lua 5.4's src/ but luac.c (the compiler's own main,
#        beside the interpreter's in lua.c);
#   sqlite3: the amalgamation sqlite3.c, made by the source tree's own make
#        rule (the host's gcc and tclsh), built without threads and with no
#        operating-system layer (SQLITE_OS_OTHER: the application gives one).
set -euo pipefail
[ $# -eq 7 ] || { echo "usage: $0 <lua|sqlite3> <tarball> <folder> <linker script> <gcc> <ld> <headers>" >&2; exit 2; }
what=$1 tarball=$2 dir=$3 script=$4 cc=$5 ld=$6 headers=$7
rm -rf "$dir/src" "$dir/obj" "$dir/module.elf"
mkdir -p "$dir/src" "$dir/obj"
tar -xf "$tarball" --strip-components=1 -C "$dir/src"
# The build folder is named the same wherever the tree is built.
flags=(-mcpu=cortex-m3 -mthumb -O2 -gdwarf-4 -isystem "$headers" "-fdebug-prefix-map=$dir=/codebase/$what")
case $what in
  lua)
    for source in "$dir"/src/src/*.c; do
      name=$(basename "$source" .c)
      [ "$name" = luac ] && continue
      "$cc" "${flags[@]}" -c "$source" -o "$dir/obj/$name.o"
    done
    entry=main
    ;;
  sqlite3)
    (cd "$dir/obj" && make -s -f ../src/Makefile.linux-gcc TOP=../src BCC=gcc TCC=gcc NAWK=awk sqlite3.c >/dev/null)
    # Only the amalgamation's object is linked.
    "$cc" "${flags[@]}" -DSQLITE_THREADSAFE=0 -DSQLITE_OS_OTHER=1 -DSQLITE_OMIT_LOAD_EXTENSION \
      -c "$dir/obj/sqlite3.c" -o "$dir/sqlite3.o"
    rm -rf "$dir/obj"
    mkdir -p "$dir/obj"
    mv "$dir/sqlite3.o" "$dir/obj/"
    entry=sqlite3_initialize
    ;;
  *) echo "unknown code base $what" >&2; exit 2 ;;
esac
"$ld" -T "$script" --unresolved-symbols=ignore-all --entry="$entry" "$dir"/obj/*.o -o "$dir/module.elf"
