// Complete sample modules of every input format, used by the end-to-end
// tests, written out as the bundled example and as the fuzzers' seeds.
#pragma once

#include "support/dwarf_builder.h"
#include "support/ieee695_writer.h"
#include "support/sysrof_writer.h"

namespace kestrix::testing {

// A small SYSROF load module: two source files with line records, external
// and scoped symbols of every type tag, arrays, a function scope and a
// record split over continuation records.
SysrofWriter sample_sysrof_module();

// Two DWARF units sharing one set of declarations, with ".debug_loc" but
// no ".debug_line" (both units ended; build_elf() gives the file).
// Unit main.c: int, char, a pointer to int, struct pair { int first; char
// second; }, the external function main with a frame base of
// DW_OP_breg15 0, its parameter argc (DW_OP_fbreg 4) and its register
// variable p (DW_OP_reg4), the external g_pair at 0x8000 and the label
// _start.
// Unit util.c: double of four bytes, int, an int[3][4] table at 0x8100,
// the static function helper whose frame base is the location list at 0,
// its variable ratio (DW_OP_fbreg -8) and count, whose location is the
// list at 0x1E.
DwarfBuilder sample_dwarf_module();

// The bundled ELF example: sample_dwarf_module() as an SH ELF file with a
// ".debug_line" of two line-number programs, one per unit (main.c lines
// 3 to 9, util.c lines 2 to 6).
std::vector<std::uint8_t> example_elf_file();

// An IEEE-695 module "sample" for the M16C: a type block (struct point, a
// pointer to it, a function type, an array, a bit-field structure), a
// module block with a static, two globals, a label, the function main with
// an unnamed local block and the local function helper, and a line block
// of sample.c with a nested one of sample.h.
Ieee695Writer sample_ieee695_module();

}  // namespace kestrix::testing
