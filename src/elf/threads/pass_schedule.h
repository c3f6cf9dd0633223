// Which passes of a conversion run beside each other, and on how many
// threads each works its units: decided once per conversion, in
// schedule_passes, from the run's threads and trace switch. Nothing below
// it looks at the run's threads again.
#pragma once

#include <cstdint>

#include "driver/run_state.h"
#include "elf/elf_state.h"

namespace kestrix::elf {

struct PassSchedule {
    // The ".debug_line" pass on a thread of its own beside the
    // ".debug_info" walk. Never with trace output: the two passes' trace
    // lines share the console in the passes' order.
    bool line_beside_info = false;
    // Threads the walk works its units on, and the line pass its units (1:
    // one after the other; a pass with fewer units than that to share takes
    // fewer, see walk_units_on_threads and read_line_units_on_threads).
    // Beside the walk, the line pass reads its units in order.
    std::uint32_t info_threads = 1;
    std::uint32_t line_threads = 1;
};

// The schedule for a run on `run.threads` threads (1 on a build without
// threads).
PassSchedule schedule_passes(const RunState& run);

struct InfoAndLineEnds {
    PassEnd debug_info;
    PassEnd debug_line;
};

// The ".debug_info" and ".debug_line" passes as `schedule` says: the line
// pass on a thread of its own beside the walk, or after it. Beside it, the
// two read the input and the shared file only and write different files;
// each keeps its end until the join.
InfoAndLineEnds read_info_and_line(const ElfState& elf, const PassSchedule& schedule);

}  // namespace kestrix::elf
