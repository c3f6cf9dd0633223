// The ".debug_info" pass: the walk over the debugging-information entries
// that writes the struct records of the symbol file.
#pragma once

#include "elf/elf_state.h"

namespace kestrix {

void read_debug_info(ElfState& elf);

}  // namespace kestrix
