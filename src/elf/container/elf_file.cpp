/*
 * Turns section numbers and precomputed windows into byte cursors over the input, each reading in
 * the file's byte order. It also reports whether a section lies within the input. Sections that
 * are out of range or outside the input give failed, empty cursors positioned at the input's end
 * rather than errors.
 */
#include "elf/container/elf_file.h"

#include <algorithm>

namespace kestrix::elf {

ByteCursor section_cursor(const ElfFile& file, std::uint16_t index) {
    if (index >= file.section_table.size()) {
        ByteCursor none = cursor_over(file.input, file.input.size, 0);
        none.fail();
        return none;
    }
    const section_header& sh = file.section_table[index];
    if (sh.sh_offset > file.input.size) {
        ByteCursor none = cursor_over(file.input, file.input.size, 0);
        none.fail();
        return none;
    }
    ByteCursor cursor = cursor_over(file.input, sh.sh_offset, sh.sh_size);
    cursor.set_byte_order(file.byte_order);
    return cursor;
}

SectionWindow section_window(const ElfFile& file, std::uint16_t index) {
    SectionWindow window;
    // Index 0 is ELF's null section entry, so it counts as absent here, though
    // section_within_input accepts it.
    if (index == 0 || index >= file.section_table.size()) return window;
    const section_header& sh = file.section_table[index];
    const std::size_t input_size = file.input.size;
    window.index = index;
    window.in_input = sh.sh_offset <= input_size;
    if (!window.in_input) return window;
    window.begin = sh.sh_offset;
    // The sum is taken in 64 bits so that a large offset plus size cannot wrap before clamping.
    window.end = std::min<std::uint64_t>(std::uint64_t{sh.sh_offset} + sh.sh_size, input_size);
    // The subtraction cannot underflow because in_input was checked above.
    window.whole = sh.sh_size <= input_size - sh.sh_offset;
    return window;
}

ByteCursor window_cursor(const ElfFile& file, const SectionWindow& window) {
    ByteCursor cursor = cursor_over(file.input);
    if (window.index == 0 || !window.in_input) {
        cursor.window(file.input.size, file.input.size);
        cursor.fail(StopCause::absent);
        return cursor;
    }
    cursor.window(window.begin, window.end);
    cursor.set_byte_order(file.byte_order);
    return cursor;
}

bool section_within_input(const ElfFile& file, std::uint16_t index) {
    if (index >= file.section_table.size()) return false;
    const section_header& sh = file.section_table[index];
    return sh.sh_offset <= file.input.size && sh.sh_size <= file.input.size - sh.sh_offset;
}

}  // namespace kestrix::elf
