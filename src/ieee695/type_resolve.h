// Turning a type into the fields of a struct symbol table entry: the chain
// of types it is built on gives the kind flags, sizes, dimensions and bit
// width, the last one the predefined type name; a structure or union adds
// one member entry per member.
//
// Types that reach themselves stop where resolving them would never end:
//  - a chain of base types stops before a type this chain has already
//    applied, and the entry is named from the base type of the last type
//    applied (an index of 256 or more, so "void");
//  - a structure or union met again beneath its own members (through a
//    member's pointer, array, typedef or nested structure) applies its
//    letter (STRUCT, struct_len, tag name) but appends no members. The same
//    type side by side (two members of it) is expanded each time.
// Hostile inputs are bounded as well: a chain applies at most
// max_chain_length types, structures expand at most max_struct_depth
// levels deep (deeper ones are applied like a structure met beneath
// itself), and one symbol has at most max_symbol_entries entries (further
// members are not appended).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ieee695/ieee_state.h"

namespace kestrix::ieee695 {

constexpr std::size_t max_chain_length = 1024;
constexpr int max_struct_depth = 256;
constexpr std::size_t max_symbol_entries = 65536;

// Sets `typen` from the predefined types, and `one_byte` too unless the
// entry is a pointer (which keeps its own size). Unknown indexes give
// "void" and no size.
void name_basic_type(struct_symbol_entry& entry, std::uint32_t type_index);

// Fills entry `entry` of the symbol table from the type at position
// `type_pos` of the type table and the types it is built on.
void resolve_type_chain(IeeeState& state, std::size_t entry, std::size_t type_pos);

// Restarts the symbol table with one zeroed entry 0 named `name` (empty:
// unnamed), and gives it the type `type_index`.
void begin_ieee_symbol(IeeeState& state, std::string_view name, std::uint32_t type_index);

}  // namespace kestrix::ieee695
