// The ".debug_info" and ".debug_line" passes at the same time, on threads of
// their own: they read the input and the state the passes before them left,
// and write different files.
#pragma once

#include "elf/elf_state.h"

namespace kestrix::elf {

// Runs both passes, the line pass on a thread of its own, and keeps how
// each ended in `ends`. False, having done nothing, where the two cannot
// run side by side: on one thread, on a build without threads, and with
// trace output, whose lines of the two passes share the console in order.
bool read_info_and_line_side_by_side(ElfState& elf, ElfPassEnds& ends);

}  // namespace kestrix::elf
