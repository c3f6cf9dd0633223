// What an ELF module is, beyond what the passes read from it: whether it can
// be read at all (compressed debugging sections, a truncated file, a
// relocatable object under "-g", a 64-bit file under "-g"), and why a
// conversion of it may hold less than the module seems to carry (split
// DWARF, no debugging information, a 64-bit or relocatable file, standard
// DWARF read without "-g"). Each finding is one notice line for the console
// (texts in driver/notices.h).
#pragma once

#include <string>
#include <vector>

#include "elf/elf_state.h"

namespace kestrix::elf {

struct ModuleReview {
    // False: the conversion fails with the unexpected-content message, and
    // the passes after read_elf_sections do not run.
    bool readable = true;
    // A notice says already why the passes may not read the module whole
    // (its standard DWARF, read without "-g").
    bool read_in_part = false;
    std::vector<std::string> notices;  // in the order found, without line ends
};

// Looks at what read_elf_sections found (the ELF header, the section
// headers and names, and `sections`, how that pass ended), at the headers of the units of
// ".debug_info" and ".debug_line", at the unit entries of split-DWARF
// skeletons and at the forms of ".debug_abbrev". Reads only the input and
// writes nothing; its cost grows linearly with those sections.
ModuleReview review_module(const ElfState& elf, const PassEnd& sections);

// After the passes: a notice for each pass over ".debug_loc", ".debug_info"
// and ".debug_line" that stopped before its section's end (elf.pass_ends),
// where and why, unless the review has said why the module is read in part.
void note_stopped_passes(const ElfState& elf, ModuleReview& review);

}  // namespace kestrix::elf
