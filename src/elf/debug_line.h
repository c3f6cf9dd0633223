// The ".debug_line" pass: runs the line-number program of every unit and
// writes the line file's file lines and line records, each file's rows in
// ascending line order.
#pragma once

#include "driver/byte_cursor.h"
#include "elf/elf_state.h"
#include "elf/line_program.h"
#include "output/line_slots.h"

namespace kestrix::elf {

// Reads the units of ".debug_line" one after another. Absent when there is
// no such section (or it lies outside the input), stopped when the pass stopped early on bad input (a section that
// runs past the input, a unit, header, name, file table or opcode that runs
// outside its unit or section); what was written before stays.
PassEnd read_debug_line(ElfState& elf);

// Reads the unit that begins at the section cursor's position: traces and
// reads its header and file table and runs its program. On success the
// cursor is at the unit's end, where the next unit begins. Stopped when the
// pass must stop.
PassEnd read_line_unit(ElfState& elf, LineUnitState& unit, LineSlots& slots, ByteCursor& section);

// The same as DWARF defines it ("-g"): a unit bounded by its own length,
// read in its version's layout (2 to 5); 64-bit DWARF units and units of
// other versions are passed over by their length.
PassEnd read_standard_line_unit(ElfState& elf, LineUnitState& unit, LineSlots& slots, ByteCursor& section);

}  // namespace kestrix::elf
