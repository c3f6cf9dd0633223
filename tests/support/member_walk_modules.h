// Modules of structures for the tests of the member walk and for the
// benchmark: small shapes whose members belong under every use of their
// type, and modules whose variables' member walks grow much faster than the
// modules themselves when a structure type is expanded wherever it is used
// (hostile input for the walk's bounds). Each comes in the converter's own
// dialect (big-endian DWARF 2: names inline, DW_FORM_ref_addr types, member
// offsets as DW_OP_plus_uconst blocks) and as GCC writes DWARF 4 for a
// little-endian ARM ("-g": names in ".debug_str", DW_FORM_ref4 types,
// member offsets as constants, exprloc locations). Members of structure and
// pointer type give their offset before their type (in the converter's
// dialect an offset after a structure type would go into that type's last
// member). The unit is ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/dwarf_builder.h"
#include "support/dwarf_module.h"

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

// Structures whose members are written under every use of their type, the
// variable at 0x8000:
//   rect       struct point { int x, y; }; struct rect { struct point lo, hi; } r;
//   list_node  struct s2 { int x; struct s2 *self; int y; } v;
//   mutual     struct a { struct b *pb; int ax; };
//              struct b { struct a *pa; int bx; } and `va` of struct a.
enum class MemberShape { rect, list_node, mutual };
DwarfBuilder member_shape_module(WalkDialect dialect, MemberShape shape);

// struct flat { int f0 ... f<members-1>; } and one variable of it per name,
// one after another from 0x8000.
DwarfBuilder flat_structure_module(WalkDialect dialect, unsigned members, const std::vector<std::string>& variables);

// The ELF file of such a module: SH for the plain dialect, ARM for the
// standard one.
std::vector<std::uint8_t> member_walk_elf(const DwarfBuilder& d, WalkDialect dialect);

// The ELF passes over such a module, in the reading of its dialect (the
// standard one as with "-g").
Converted convert_walk_module(const DwarfBuilder& d, WalkDialect dialect, bool tracing = false);

}  // namespace kestrix::testing
