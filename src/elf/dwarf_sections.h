// The sections that DWARF 3 to 5 add beside ".debug_info", each one object
// whose lookups are bounded by the section: a lookup outside it yields
// nothing and says where (the offset asked for) and why.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/byte_cursor.h"

namespace kestrix::elf {

struct ElfState;
struct SectionWindow;

// What a lookup found: the value, or (stop.cause not none) where it failed.
struct Lookup {
    std::uint64_t value = 0;
    std::string_view text;
    CursorStop stop;
    bool ok() const { return stop.cause == StopCause::none; }
};

// A section of zero-terminated texts addressed by offset: ".debug_str",
// ".debug_line_str".
class StringSection {
public:
    StringSection() = default;
    explicit StringSection(const SectionWindow& window);
    // The text at `offset`; the offset and a text that runs past the
    // section fail.
    Lookup text_at(const ElfState& elf, std::uint64_t offset) const;

private:
    std::size_t begin_ = 0, end_ = 0;
    bool present_ = false;
};

// A section of fixed-size entries addressed by a base (from a unit's
// attribute) and an index: ".debug_str_offsets" (entries of the offset
// size), ".debug_addr" (entries of the address size), and the offset
// tables of ".debug_loclists" and ".debug_rnglists".
class IndexedSection {
public:
    IndexedSection() = default;
    explicit IndexedSection(const SectionWindow& window);
    // The entry `index` of `entry_size` bytes from `base`.
    Lookup entry(const ElfState& elf, std::uint64_t base, std::uint64_t index, unsigned entry_size) const;
    // A cursor at `offset` into the section, bounded by it; failed (stopped
    // at the section's end, outside_window) when the offset lies outside.
    ByteCursor at(const ElfState& elf, std::uint64_t offset) const;
    bool present() const { return present_; }
    std::size_t begin() const { return begin_; }

private:
    std::size_t begin_ = 0, end_ = 0;
    bool present_ = false;
};

// The sections of the standard reading, found by their exact names.
struct StandardSections {
    StringSection str;           // .debug_str
    StringSection line_str;      // .debug_line_str
    IndexedSection str_offsets;  // .debug_str_offsets
    IndexedSection addr;         // .debug_addr
    IndexedSection loclists;     // .debug_loclists
    IndexedSection rnglists;     // .debug_rnglists
};

}  // namespace kestrix::elf
