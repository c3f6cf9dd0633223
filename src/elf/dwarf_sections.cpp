/*
 * Bounded reads from the DWARF string and indexed sections. Every lookup makes a fresh cursor over
 * the whole input in the file's byte order, narrows it to the section and skips to the offset. An
 * absent section, or an offset past the section's end, yields a cursor that has already failed.
 * failed_lookup turns any failure into a Lookup that carries only the cursor's stop.
 */
#include "elf/dwarf_sections.h"

#include "elf/elf_state.h"

namespace kestrix::elf {

namespace {

// A cursor over [begin, end) of the input at `offset` from begin.
ByteCursor bounded_cursor(const ElfState& elf, std::size_t begin, std::size_t end, bool present,
                          std::uint64_t offset) {
    ByteCursor cursor = cursor_over(elf.context.input);
    cursor.set_byte_order(elf.byte_order);
    // An empty window at the input's end, so any read on this cursor also fails.
    if (!present) {
        cursor.window(elf.context.input.size, elf.context.input.size);
        cursor.fail(StopCause::absent);
        return cursor;
    }
    cursor.window(begin, end);
    // An offset equal to the size passes, leaving the cursor at the end, where the first read
    // fails.
    if (offset > end - begin) {
        cursor.fail(StopCause::outside_window);
        return cursor;
    }
    cursor.skip(static_cast<std::size_t>(offset));
    return cursor;
}

Lookup failed_lookup(const ByteCursor& cursor) {
    Lookup found;
    found.stop = cursor.stop();
    return found;
}

}  // namespace

StringSection::StringSection(const SectionWindow& window)
    : begin_(window.begin), end_(window.end), present_(window.index != 0 && window.in_input) {}

Lookup StringSection::text_at(const ElfState& elf, std::uint64_t offset) const {
    ByteCursor cursor = bounded_cursor(elf, begin_, end_, present_, offset);
    Lookup found;
    found.value = offset;
    found.text = cursor.c_string();
    if (cursor.failed()) return failed_lookup(cursor);
    return found;
}

IndexedSection::IndexedSection(const SectionWindow& window)
    : begin_(window.begin), end_(window.end), present_(window.index != 0 && window.in_input) {}

ByteCursor IndexedSection::at(const ElfState& elf, std::uint64_t offset) const {
    return bounded_cursor(elf, begin_, end_, present_, offset);
}

Lookup IndexedSection::entry(const ElfState& elf, std::uint64_t base, std::uint64_t index,
                             unsigned entry_size) const {
    // base + index * entry_size, checked: an index from the file may be
    // anything.
    const std::uint64_t span = end_ - begin_;
    // Dividing instead of multiplying keeps the bound from overflowing: with span 32, base 8 and
    // size 4, index 6 passes and lands on the end, where number() fails.
    if (entry_size == 0 || entry_size > 8 || base > span || index > (span - base) / entry_size) {
        // Offset span + 1 lies outside the section, so the stop comes out as outside_window, or as
        // absent when the section is missing.
        ByteCursor cursor = bounded_cursor(elf, begin_, end_, present_, span + 1);
        return failed_lookup(cursor);
    }
    ByteCursor cursor = at(elf, base + index * entry_size);
    Lookup found;
    found.value = cursor.number(entry_size);
    if (cursor.failed()) return failed_lookup(cursor);
    return found;
}

}  // namespace kestrix::elf
