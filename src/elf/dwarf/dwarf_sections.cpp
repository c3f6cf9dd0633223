/*
 * Places byte cursors at offsets inside the file's debug sections and reads C strings and
 * fixed-size numbers through them. cursor_at is the common entry, setting the file's byte order
 * and the section's window; text_at and entry_at build on it and turn any cursor failure into a
 * Lookup holding only the stop cause.
 */
#include "elf/dwarf/dwarf_sections.h"

namespace kestrix::elf {

namespace {

// The returned Lookup keeps its default value and text; only the stop cause is copied.
Lookup failed_lookup(const ByteCursor& cursor) {
    Lookup found;
    found.stop = cursor.stop();
    return found;
}

}  // namespace

ByteCursor cursor_at(const ElfFile& file, DebugSection section, std::uint64_t offset) {
    const SectionWindow& window = file.sections[section];
    ByteCursor cursor = cursor_over(file.input);
    cursor.set_byte_order(file.byte_order);
    // A section that was not found gets an empty window at the input's end and fails as absent, so
    // later reads through it fail too.
    if (!window.found()) {
        cursor.window(file.input.size, file.input.size);
        cursor.fail(StopCause::absent);
        return cursor;
    }
    cursor.window(window.begin, window.end);
    // An offset equal to the section size is accepted and leaves the cursor at the end; anything
    // larger fails as outside the window.
    if (offset > window.end - window.begin) {
        cursor.fail(StopCause::outside_window);
        return cursor;
    }
    cursor.skip(static_cast<std::size_t>(offset));
    return cursor;
}

Lookup text_at(const ElfFile& file, DebugSection section, std::uint64_t offset) {
    ByteCursor cursor = cursor_at(file, section, offset);
    Lookup found;
    found.value = offset;
    found.text = cursor.c_string();
    // On failure the offset and any text read are dropped in favour of the stop cause.
    if (cursor.failed()) return failed_lookup(cursor);
    return found;
}

Lookup entry_at(const ElfFile& file, DebugSection section, std::uint64_t base, std::uint64_t index,
                unsigned entry_size) {
    // base + index * entry_size, checked: an index from the file may be
    // anything.
    const SectionWindow& window = file.sections[section];
    const std::uint64_t span = window.found() ? window.end - window.begin : 0;
    // The index bound uses division so the product cannot overflow. Example: span 16, base 8,
    // entry_size 4 allows index up to 2; index 2 lands at 16, where the four-byte read then fails.
    if (entry_size == 0 || entry_size > 8 || base > span || index > (span - base) / entry_size)
        return failed_lookup(cursor_at(file, section, span + 1));
    ByteCursor cursor = cursor_at(file, section, base + index * entry_size);
    Lookup found;
    found.value = cursor.number(entry_size);
    if (cursor.failed()) return failed_lookup(cursor);
    return found;
}

}  // namespace kestrix::elf
