// Modules whose variables' member walks grow much faster than the modules
// themselves when a structure type is expanded wherever it is used: for the
// hostile-input tests and the benchmark. Each comes in the converter's own
// dialect (big-endian DWARF 2: names inline, DW_FORM_ref_addr types, member
// offsets as DW_OP_plus_uconst blocks) and as GCC writes DWARF 4 for a
// little-endian ARM ("-g": names in ".debug_str", DW_FORM_ref4 types,
// member offsets as constants, exprloc locations). The unit is ended.
#pragma once

#include <cstdint>
#include <vector>

#include "support/dwarf_builder.h"

namespace kestrix::testing {

enum class WalkDialect { plain, standard };

// struct ints { int i0 ... i<n-1>; } and struct wide { struct ints m0 ...
// m<n-1>; }, and the variable `v` of struct wide at 0x8000: about 327 KB
// in the plain dialect for the default n of 10,000 (n * n ints, 4 * n * n
// bytes: at most 32767 members).
DwarfBuilder wide_structure_module(WalkDialect dialect, unsigned members = 10000);

// struct A1 { unsigned char lo, hi; } and struct A<k> { struct A<k-1> lo,
// hi; } up to A<levels>, and the variable `chain` of the last at 0x8000:
// 2^levels bytes and as many unsigned chars (at most 31 levels).
DwarfBuilder structure_chain_module(WalkDialect dialect, unsigned levels = 30);

// The ELF file of such a module: SH for the plain dialect, ARM for the
// standard one.
std::vector<std::uint8_t> member_walk_elf(const DwarfBuilder& d, WalkDialect dialect);

}  // namespace kestrix::testing
