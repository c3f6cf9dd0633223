// What the DWARF tree of a module says about where code and data lie: the
// address range of a unit or function, the entry that holds a variable, the
// fixed address of a variable, and the marks that the linkers leave on what
// they discarded.
#pragma once

#include "tool_output.h"

#include <cstdint>
#include <optional>
#include <string>

namespace realcc {

// An address that stands for discarded code or data. The modules place
// nothing at 0 (module.ld starts code at 0x10000), and both linkers resolve
// a reference to a discarded section to 0; ld.lld may also write -1 or -2
// of the address size (and 1 in .debug_ranges, which makes the range
// empty).
bool discarded_address(std::uint64_t address, int address_size);

// Where a unit's or function's code lies: `entry` is where the function is
// entered, [low, high) spans every part of it.
struct CodeSpan {
    std::uint64_t entry = 0;
    std::uint64_t low = 0;
    std::uint64_t high = 0;
};

int address_size_of(const DwarfDump& dump, const Die& die);
const Die& unit_entry_of(const DwarfDump& dump, const Die& die);

// The span of a unit or subprogram: from DW_AT_ranges, its non-empty ranges
// that are not discarded, the lowest start to the highest end; else from
// DW_AT_low_pc and DW_AT_high_pc (an offset from low_pc in a constant
// form). The entry is DW_AT_entry_pc, else DW_AT_low_pc, else the start of
// the first range listed: compilers list the part that holds the entry
// first (a hot part before its cold part), and that is where the
// function's symbol points. Nothing when there is no code.
std::optional<CodeSpan> code_span(const Die& die, int address_size);

bool is_unit(const std::string& tag);

// The nearest entry above `die` that is a subprogram, an inlined
// subroutine or a unit; lexical blocks are passed through.
const Die* holder_of(const DwarfDump& dump, const Die& die);

// The entry that a definition completes (DW_AT_specification) or is a
// concrete instance of (DW_AT_abstract_origin), if any.
const Die* origin_of(const DwarfDump& dump, const Die& die);
std::optional<std::string> name_through_origin(const DwarfDump& dump, const Die& die);
std::optional<std::uint64_t> type_through_origin(const DwarfDump& dump, const Die& die);
bool external_through_origin(const DwarfDump& dump, const Die& die);

// True when the entry has a DW_AT_location with something in it.
bool has_location(const Die& die);
// A location expression (not a list) of one operation: "DW_OP_fbreg -20".
std::optional<std::string> single_operation(const Die& die, const std::string& attribute);
// The address of a location of one DW_OP_addr or DW_OP_addrx (through the
// unit's address table), if the entry has one.
std::optional<std::uint64_t> fixed_address(const DwarfDump& dump, const Die& die);
// The address where a location expression starts with DW_OP_addr or
// DW_OP_addrx: a variable at a fixed address of which only some pieces
// are kept ("DW_OP_addrx 0x30, DW_OP_piece 0x2").
std::optional<std::uint64_t> leading_address(const DwarfDump& dump, const Die& die);

}  // namespace realcc
