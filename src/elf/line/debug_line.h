// The ".debug_line" pass: runs the line-number program of every unit and
// writes the line file's file lines and line records, each file's rows in
// ascending line order.
#pragma once

#include <cstddef>
#include <vector>

#include "driver/byte_cursor.h"
#include "elf/elf_state.h"
#include "elf/line/line_program.h"
#include "output/line_slots.h"

namespace kestrix::elf {

// Reads the units of ".debug_line" on `threads` threads (schedule_passes),
// in unit order. Absent when there is no such section (or it lies outside
// the input), stopped when the pass stopped early on bad input (a section
// that runs past the input, a unit, header, name, file table or opcode that
// runs outside its unit or section); what was written before stays.
PassEnd read_debug_line(const ElfState& elf, std::uint32_t threads = 1);

// Reads the unit that begins at the section cursor's position: traces and
// reads its header and file table and runs its program. On success the
// cursor is at the unit's end, where the next unit begins. Stopped when the
// pass must stop.
PassEnd read_line_unit(const ElfState& elf, LineUnitState& unit, LineSlots& slots, ByteCursor& section);

// The same in each version's layout (LineUnits::by_version): a unit bounded
// by its own length,
// read in its version's layout (2 to 5); 64-bit DWARF units and units of
// other versions are passed over by their length.
PassEnd read_standard_line_unit(const ElfState& elf, LineUnitState& unit, LineSlots& slots, ByteCursor& section);

// The unit numbered `unit_number` that begins at the section cursor's
// position, with its trace heading, read into emptied slots. Stopped when
// the pass must stop, also when the unit did not move the cursor on.
PassEnd read_numbered_line_unit(const ElfState& elf, LineUnitState& unit, LineSlots& slots, ByteCursor& section,
                                int unit_number);

// "-g": which of discarded_code_marks no allocated executable section
// (SHF_ALLOC and SHF_EXECINSTR, over [sh_addr, sh_addr + sh_size)) covers.
DiscardedCode find_discarded_code(const ElfState& elf);

// Units planned at most (16 MB of positions). A compiler's module has one
// unit per source file; a section of more units than this, which can only
// be tiny ones, is read on one thread.
constexpr std::size_t max_planned_line_units = std::size_t{1} << 21;

// Where the units that a reading of the section in order reads begin,
// found from their lengths alone: unit i, as the trace numbers it, begins
// at units[i]. The last may be one whose length runs past the section,
// whose reading stops the pass. Empty when there are more than
// max_planned_line_units.
std::vector<std::size_t> plan_line_units(const ElfState& elf, ByteCursor section);

// Reads the units of the section on `threads` threads, writing their output
// in unit order, each unit starting from `start` (line_unit_workers.cpp).
// False, having done nothing, where that would not pay or is not possible
// (one thread, one unit, no threads on this build); else `end` says how the
// pass ended.
bool read_line_units_on_threads(const ElfState& elf, ByteCursor section, const LineUnitState& start,
                                std::uint32_t threads, PassEnd& end);

}  // namespace kestrix::elf
