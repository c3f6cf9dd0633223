// The ".debug_loc" pass and location lists.
#pragma once

#include "elf/elf_state.h"

namespace kestrix::elf {

// Traces ".debug_loc" into the symbol file and records where it begins.
PassEnd read_debug_loc(ElfState& elf);

}  // namespace kestrix::elf
