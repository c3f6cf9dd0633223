#include "elf/elf_state.h"

namespace kestrix {

std::string describe_pass_end(const PassEnd& end) {
    switch (end.outcome) {
        case PassOutcome::done: return "done";
        case PassOutcome::absent: return "absent";
        case PassOutcome::stopped: return describe_stop(end.stop);
    }
    return "unknown";
}

ByteCursor section_cursor(const ElfState& elf, std::uint16_t index) {
    if (index >= elf.section_table.size()) {
        ByteCursor none = cursor_over(elf.input, elf.input.size, 0);
        none.fail();
        return none;
    }
    const section_header& sh = elf.section_table[index];
    if (sh.sh_offset > elf.input.size) {
        ByteCursor none = cursor_over(elf.input, elf.input.size, 0);
        none.fail();
        return none;
    }
    return cursor_over(elf.input, sh.sh_offset, sh.sh_size);
}

bool section_within_input(const ElfState& elf, std::uint16_t index) {
    if (index >= elf.section_table.size()) return false;
    const section_header& sh = elf.section_table[index];
    return sh.sh_offset <= elf.input.size && sh.sh_size <= elf.input.size - sh.sh_offset;
}

}  // namespace kestrix
