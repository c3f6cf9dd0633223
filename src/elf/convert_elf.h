// The ELF conversion's passes in their fixed order.
#pragma once

#include "elf/elf_state.h"

namespace kestrix::elf {

// Runs the four passes over the input of `context` by `rules`, filling
// `file` with what the first pass learns of it, and returns how each pass
// ended. A pass that finds its section absent or stops early leaves its
// part of the output empty; the later passes still run.
ElfPassEnds run_elf_passes(ConversionContext& context, const ReadingRules& rules, ElfFile& file);

// The passes after read_elf_sections, over the file it read (read only from
// here on); `ends.sections` is kept, the others are filled.
void run_debug_passes(const ElfState& elf, ElfPassEnds& ends);

}  // namespace kestrix::elf
