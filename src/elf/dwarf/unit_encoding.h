// How the values of one unit of ".debug_info" are encoded: its version and
// type, address and offset sizes, byte order, where it lies, and (DWARF 5)
// the bases its unit entry gives the forms and location lists. A walk
// builds one per unit and passes it by value or const reference to what
// reads the unit's values (forms, location expressions and lists); nothing
// shared is written.
//
// A unit's encoding is worked out from the unit alone, its header and its
// unit entry (read_unit_header, and the walk's read of the bases), so the
// encoding of the unit that holds any position of ".debug_info" can be had
// from that unit's start: the plan of the walk (plan_info_units) holds the
// starts in ascending order, where a binary search finds it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/byte_cursor.h"
#include "elf/container/elf_file.h"

namespace kestrix::elf {

// The unit entry's base attributes (DWARF 5) and its low address, which the
// values of the unit's other entries are taken relative to.
struct UnitBases {
    std::uint64_t low_pc = 0;
    std::uint64_t str_offsets = 8;  // DW_AT_str_offsets_base; after a 32-bit contribution header
    std::uint64_t addr = 8;         // DW_AT_addr_base
    std::uint64_t loclists = 12;    // DW_AT_loclists_base; after a 32-bit list table header
    std::uint64_t rnglists = 12;    // DW_AT_rnglists_base
};

struct UnitEncoding {
    std::size_t offset = 0;       // where the unit begins in the input
    std::size_t end = 0;          // one past its last byte, clamped to the section
    // Where the unit's section begins in the input: references within the
    // unit count from the unit's start, the walk's from the section's.
    std::size_t section_begin = 0;
    std::uint64_t length = 0;     // unit_length as stored
    std::uint16_t version = 0;
    std::uint8_t unit_type = 0;   // DW_UT_*; DW_UT_compile for versions 2 to 4
    std::uint8_t address_size = 4;
    std::uint8_t offset_size = 4; // 8 for a 64-bit DWARF unit
    ByteOrder byte_order = ByteOrder::big;
    std::uint64_t abbrev_offset = 0;
    std::size_t first_entry = 0;  // where its first entry begins in the input
    bool complete = false;        // the whole header lies inside the section
    UnitBases bases;

    // True for the units whose entries are walked in their version's
    // layout: 32-bit DWARF, versions 2 to 5, compile and partial units.
    // Others are passed over by length.
    bool walked() const;
};

// The header at the cursor's position, in its own version's layout (DWARF 2
// to 5) and the cursor's byte order; the cursor is a window on the section
// and ends after the header. `end` stays within the window. The bases are
// the defaults until the unit entry is read.
UnitEncoding read_unit_header(ByteCursor cursor);

// The encoding the file as a whole gives: the address size of its first
// unit, its byte order, 32-bit offsets and the default bases. What values
// read outside any unit take (the lists of the ".debug_loc" pass), and every
// unit of the fixed header (InfoUnits::fixed_header).
UnitEncoding file_encoding(const ElfFile& file);

}  // namespace kestrix::elf
