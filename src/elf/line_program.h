// The line-number state machine of one ".debug_line" unit: runs the opcodes,
// collects rows in the line slots and writes file lines and line records into
// the line file, tracing every opcode.
#pragma once

#include <cstdint>

#include "driver/byte_cursor.h"
#include "elf/elf_state.h"
#include "elf/line_header.h"
#include "output/line_slots.h"

namespace kestrix {

// What one unit's program works with besides its registers.
struct LineUnitState {
    line_unit_header header;
    LineFileTable files;
    std::uint32_t current_file = 0;  // slot of the file whose rows are collected
};

// The registers of one program run. There is no column, is_stmt,
// basic_block or end_sequence register.
struct line_registers {
    std::uint32_t address = 0;
    std::uint32_t line = 1;  // kept as 32 bits; traced as a signed number
    bool file_line_written = false;
};

// Runs the opcodes of `program` (a cursor over the program's bytes, ending at
// the unit end) from its start. Stopped (where and why) when an opcode or its operands run past
// the unit end: the pass stops there.
PassEnd run_line_program(ElfState& elf, LineUnitState& unit, LineSlots& slots, ByteCursor program);

// The line and address advance of a special opcode. The constant -1 stands
// where DWARF has line_base and the factor 2 where it has
// minimum_instruction_length: special opcodes consult neither header field.
// A line_range of 0 advances neither.
struct special_advance {
    std::int32_t line = 0;
    std::uint32_t address = 0;
};
special_advance special_opcode_advance(std::uint8_t opcode, const line_unit_header& header);

}  // namespace kestrix
