// The line-number state machine of one ".debug_line" unit: runs the opcodes,
// collects rows in the line slots and writes file lines and line records into
// the line file, tracing every opcode.
#pragma once

#include <array>
#include <cstdint>

#include "driver/byte_cursor.h"
#include "elf/elf_state.h"
#include "elf/line_entry_formats.h"
#include "elf/line_header.h"
#include "elf/ordered_units.h"
#include "output/line_rows.h"
#include "output/line_slots.h"

namespace kestrix::elf {

// "-g": the start addresses at which a sequence describes code the linker
// discarded. GNU ld and ld.lld leave the sequences of code that
// --gc-sections removed at address 0, and ld.lld may write the tombstone
// 0xffffffff or 0xfffffffe instead; each counts only where no allocated
// executable section of the file covers it (code may well lie at 0).
constexpr std::array<std::uint32_t, 3> discarded_code_marks{0, 0xfffffffe, 0xffffffff};

struct DiscardedCode {
    std::array<bool, discarded_code_marks.size()> marks{};  // marks[i]: discarded_code_marks[i] is such a start
};

// True when a sequence whose first row is at `start` is discarded code.
bool discarded_start(const DiscardedCode& discarded, std::uint32_t start);

// What one unit's program works with besides its registers.
struct LineUnitState {
    line_unit_header header;
    LineFileTable files;
    std::uint32_t current_file = 0;  // slot of the file whose rows are collected
    // "-g": the string sections of version 5 entries, found once per pass.
    LineStringSections strings;
    // "-g": the rows of the group being gathered, and the starts of
    // discarded code's sequences, found once per pass.
    LineRows rows;
    DiscardedCode discarded;
    // Null: the program writes straight to the output; else it is one of
    // several read at once, asked between opcodes (ordered_units.h).
    UnitHandOff* hand_off = nullptr;
};

// The file slot of file number `file_number` of the unit: the number less
// the unit's first file number (a number below it wraps to a slot that names
// no file).
inline std::uint32_t file_slot(const line_unit_header& header, std::uint32_t file_number) {
    return file_number - header.first_file_number;
}

// The file register's value at the start of every sequence, as DWARF
// defines it.
constexpr std::uint32_t initial_file_number = 1;

// The registers of one program run. There is no column, basic_block or
// end_sequence register; is_stmt is kept under "-g" only.
struct line_registers {
    std::uint32_t address = 0;
    std::uint32_t line = 1;  // kept as 32 bits; traced as a signed number
    bool file_line_written = false;
    bool is_stmt = false;  // "-g": default_is_stmt at the start of every sequence
};

// Runs the opcodes of `program` (a cursor over the program's bytes, ending at
// the unit end) from its start. Under "-g" the opcodes act as DWARF defines
// them: the header's line_base, minimum_instruction_length and
// maximum_operations_per_instruction; the standard opcodes of DWARF 3;
// is_stmt; DW_LNE_end_sequence resetting the registers (its row marks the
// first byte after the code and is no row of any line); rows before the
// first DW_LNS_set_file under file 1; every line number kept (LineRows), a
// line's record where a debugger stops for it; the rows of discarded code's
// sequences dropped. Stopped (where and why) when an opcode or its operands
// run past the unit end: the pass stops there.
PassEnd run_line_program(ElfState& elf, LineUnitState& unit, LineSlots& slots, ByteCursor program);

// The line and address advance of a special opcode. The constant -1 stands
// where DWARF has line_base and the factor 2 where it has
// minimum_instruction_length: special opcodes consult neither header field.
// A line_range of 0 advances neither.
struct special_advance {
    std::int32_t line = 0;
    std::uint32_t address = 0;
    std::uint32_t operations = 0;  // the operation advance, as DWARF defines it
};
special_advance special_opcode_advance(std::uint8_t opcode, const line_unit_header& header);

// The same as DWARF defines it ("-g"): line_base + adjusted % line_range
// lines, and adjusted / line_range operations, which advance the address by
// minimum_instruction_length each when there is one operation per
// instruction. A line_range of 0 advances neither.
special_advance standard_special_opcode_advance(std::uint8_t opcode, const line_unit_header& header);

}  // namespace kestrix::elf
