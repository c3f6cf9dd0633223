// The ".debug_info" pass: the walk over the debugging-information entries
// that writes the struct records of the symbol file.
#pragma once

#include "elf/elf_state.h"

namespace kestrix::elf {

// Walks the units on `threads` threads (schedule_passes). Absent when there
// is no ".debug_info" (or no ".debug_abbrev"); stopped where a unit's
// abbreviations cannot be read.
PassEnd read_debug_info(const ElfState& elf, std::uint32_t threads = 1);

}  // namespace kestrix::elf
