// The ".debug_loc" pass: the lists traced where they lie, when the trace is
// on.
#pragma once

#include "elf/elf_state.h"

namespace kestrix::elf {

// Traces ".debug_loc" into the symbol file. Absent when there is no such
// section to read (debug_loc_present).
PassEnd read_debug_loc(const ElfState& elf);

}  // namespace kestrix::elf
