// Lookups in the sections that values of DWARF 3 to 5 point into, each
// bounded by its section: texts of ".debug_str" and ".debug_line_str" by
// offset, entries of ".debug_str_offsets", ".debug_addr" and the offset
// tables of ".debug_loclists" and ".debug_rnglists" by base and index. A
// lookup outside its section yields nothing and says where (the offset
// asked for) and why.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/byte_cursor.h"
#include "elf/container/elf_file.h"

namespace kestrix::elf {

// What a lookup found: the value, or (stop.cause not none) where it failed.
struct Lookup {
    std::uint64_t value = 0;
    std::string_view text;
    CursorStop stop;
    bool ok() const { return stop.cause == StopCause::none; }
};

// The text at `offset` of a section of zero-terminated texts; the offset
// and a text that runs past the section fail.
Lookup text_at(const ElfFile& file, DebugSection section, std::uint64_t offset);

// The entry `index` of `entry_size` bytes from `base` of a section of
// fixed-size entries.
Lookup entry_at(const ElfFile& file, DebugSection section, std::uint64_t base, std::uint64_t index,
                unsigned entry_size);

// A cursor at `offset` into the section, bounded by it; failed (stopped at
// the section's end, outside_window) when the offset lies outside, and
// (absent) when the section is not there.
ByteCursor cursor_at(const ElfFile& file, DebugSection section, std::uint64_t offset);

}  // namespace kestrix::elf
