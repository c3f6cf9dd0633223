// The ELF conversion's passes in their fixed order.
#pragma once

#include "elf/elf_state.h"

namespace kestrix::elf {

// Runs the four passes over `elf` (wired to its input and output files) and
// keeps how each ended in elf.pass_ends, which it also returns. A pass that
// finds its section absent or stops early leaves its part of the output
// empty; the later passes still run.
const ElfPassEnds& run_elf_passes(ElfState& elf);
// The passes after read_elf_sections (whose end is in elf.pass_ends).
const ElfPassEnds& run_debug_passes(ElfState& elf);

}  // namespace kestrix::elf
