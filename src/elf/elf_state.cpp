#include "elf/elf_state.h"

#include <algorithm>

namespace kestrix::elf {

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
        ByteCursor none = cursor_over(elf.context.input, elf.context.input.size, 0);
        none.fail();
        return none;
    }
    const section_header& sh = elf.section_table[index];
    if (sh.sh_offset > elf.context.input.size) {
        ByteCursor none = cursor_over(elf.context.input, elf.context.input.size, 0);
        none.fail();
        return none;
    }
    ByteCursor cursor = cursor_over(elf.context.input, sh.sh_offset, sh.sh_size);
    cursor.set_byte_order(elf.byte_order);
    return cursor;
}

SectionWindow section_window(const ElfState& elf, std::uint16_t index) {
    SectionWindow window;
    if (index == 0 || index >= elf.section_table.size()) return window;
    const section_header& sh = elf.section_table[index];
    const std::size_t input_size = elf.context.input.size;
    window.index = index;
    window.in_input = sh.sh_offset <= input_size;
    if (!window.in_input) return window;
    window.begin = sh.sh_offset;
    window.end = std::min<std::uint64_t>(std::uint64_t{sh.sh_offset} + sh.sh_size, input_size);
    window.whole = sh.sh_size <= input_size - sh.sh_offset;
    return window;
}

ByteCursor window_cursor(const ElfState& elf, const SectionWindow& window) {
    ByteCursor cursor = cursor_over(elf.context.input);
    if (window.index == 0 || !window.in_input) {
        cursor.window(elf.context.input.size, elf.context.input.size);
        cursor.fail(StopCause::absent);
        return cursor;
    }
    cursor.window(window.begin, window.end);
    cursor.set_byte_order(elf.byte_order);
    return cursor;
}

bool section_within_input(const ElfState& elf, std::uint16_t index) {
    if (index >= elf.section_table.size()) return false;
    const section_header& sh = elf.section_table[index];
    return sh.sh_offset <= elf.context.input.size && sh.sh_size <= elf.context.input.size - sh.sh_offset;
}

}  // namespace kestrix::elf
