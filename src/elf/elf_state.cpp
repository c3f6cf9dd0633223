/*
 * Renders how one pass ended as text: its outcome's name, or its cursor stop described.
 */
#include "elf/elf_state.h"

namespace kestrix::elf {

std::string describe_pass_end(const PassEnd& end) {
    switch (end.outcome) {
        case PassOutcome::done: return "done";
        case PassOutcome::absent: return "absent";
        case PassOutcome::stopped: return describe_stop(end.stop);
    }
    return "unknown";
}

}  // namespace kestrix::elf
