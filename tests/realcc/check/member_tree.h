// The member records a variable's type calls for, in order and with their
// nesting, derived from the DWARF type tree alone.
//
// A structure or union is expanded wherever it is used: two members of one
// structure type, or two variables of it, each get its members. Beneath
// itself, though (through a member's pointer, array, typedef, qualifier or
// nested structure, at any depth), a structure whose members are being
// listed is not expanded again: the member that reaches it is still a
// structure (a pointer to one where a pointer is on the way) with its
// struct_len, and has no members below it. A member's nest is its depth
// below the variable; a member without a name is not written, but its own
// members are, one level deeper. A base class is a member named after the
// base at its offset, with the base's members beneath it; a type that its
// unit only declares is expanded from its complete entry (cxx_dwarf.h).
#pragma once

#include "tool_output.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace realcc {

struct NestedMember {
    std::string name;  // empty: a member without a name, not written itself
    std::uint64_t offset = 0;  // as the members check reads it
    int nest = 1;
    // A member that reaches a structure already being listed: its kind and
    // struct_len, and no members below it.
    bool stops = false;
    bool through_pointer = false;
    std::uint64_t struct_len = 0;
};

// The members of a variable of the given type, in record order.
std::vector<NestedMember> nested_members(const DwarfDump& dump, std::optional<std::uint64_t> type, bool big_endian);

}  // namespace realcc
