// DWARF modules as today's compilers write them, for the tests and the
// fuzzers' seeds of the standard reading ("-g").
#pragma once

#include "support/dwarf_builder.h"

namespace kestrix::testing {

// A DWARF 4 module as GCC writes it, in either byte order, its unit left
// open: unit "main.c" (0x1000, 0x100 bytes); int; struct pair {a @0, b @4};
// struct outer {c @0, p @4 (pair), bits (3 bits at bit 101)} (16 bytes);
// external g_outer at 0x2000; external function main at 0x1010 (0x20 bytes,
// frame base DW_OP_call_frame_cfa) with locals on_stack (fbreg -8) and
// in_reg (register 3).
// With `version` 5 the same entries stand in a DWARF 5 unit.
DwarfBuilder gcc_dwarf4_module(bool little, std::uint16_t version = 4);

}  // namespace kestrix::testing
