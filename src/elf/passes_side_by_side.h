// The ".debug_info" and ".debug_line" passes at the same time, on threads of
// their own: they read the input and the file as the first pass read it, and
// write different files.
#pragma once

#include "elf/elf_state.h"

namespace kestrix::elf {

struct InfoAndLineEnds {
    PassEnd debug_info;
    PassEnd debug_line;
};

// Runs both passes, the line pass on a thread of its own, and gives how
// each ended in `ends`. False, having done nothing, where the two cannot
// run side by side: on one thread, on a build without threads, and with
// trace output, whose lines of the two passes share the console in order.
bool read_info_and_line_side_by_side(const ElfState& elf, InfoAndLineEnds& ends);

}  // namespace kestrix::elf
