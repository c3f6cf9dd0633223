// The line-number state machine of one ".debug_line" unit: runs the opcodes,
// collects rows in the line slots and writes file lines and line records into
// the line file, tracing every opcode.
#pragma once

#include <cstdint>

#include "driver/byte_cursor.h"
#include "elf/elf_state.h"
#include "elf/line/line_entry_formats.h"
#include "elf/line/line_header.h"
#include "elf/threads/unit_hand_off.h"
#include "output/line_rows.h"
#include "output/line_slots.h"

namespace kestrix::elf {

// What one unit's program works with besides its registers.
struct LineUnitState {
    line_unit_header header;
    LineFileTable files;
    std::uint32_t current_file = 0;  // slot of the file whose rows are collected
    // The string sections of version 5 entries, found once per pass.
    LineStringSections strings;
    // LineRecords::first_statement_every_line: the rows of the group being
    // gathered.
    LineRowGroup rows;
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
// end_sequence register; is_stmt counts only where the rules keep a line's
// records where a debugger stops (LineRecords).
struct line_registers {
    std::uint32_t address = 0;
    std::uint32_t line = 1;  // kept as 32 bits; traced as a signed number
    bool file_line_written = false;
    bool is_stmt = false;  // default_is_stmt at the start of every sequence (LineRows::file_1_first)
};

// Runs the opcodes of `program` (a cursor over the program's bytes, ending at
// the unit end) from its start, by the reading's LineRules: how special
// opcodes advance, which standard opcodes act by their meaning, what the end
// of a sequence and a change of file do with the rows, how rows are kept
// (in slots by line number below 10000, or every line number with the
// address where a debugger stops for it), and how DW_LNE_set_address reads
// its operand. Stopped (where and why) when an opcode or its operands run
// past the unit end: the pass stops there.
PassEnd run_line_program(const ElfState& elf, LineUnitState& unit, LineSlots& slots, ByteCursor program);

// The line and address advance of a special opcode
// (SpecialOpcodes::fixed_steps). The constant -1 stands
// where DWARF has line_base and the factor 2 where it has
// minimum_instruction_length: special opcodes consult neither header field.
// A line_range of 0 advances neither.
struct special_advance {
    std::int32_t line = 0;
    std::uint32_t address = 0;
    std::uint32_t operations = 0;  // the operation advance, as DWARF defines it
};
special_advance special_opcode_advance(std::uint8_t opcode, const line_unit_header& header);

// The same from the header, as DWARF defines it (SpecialOpcodes::from_header):
// line_base + adjusted % line_range
// lines, and adjusted / line_range operations, which advance the address by
// minimum_instruction_length each when there is one operation per
// instruction. A line_range of 0 advances neither.
special_advance header_special_opcode_advance(std::uint8_t opcode, const line_unit_header& header);

}  // namespace kestrix::elf
