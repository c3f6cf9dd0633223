// The header of one ".debug_info" unit in its own version's layout (DWARF 2
// to 5, InfoUnits::by_version), and the base values its unit entry gives
// the forms and location lists of DWARF 5.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/byte_cursor.h"

namespace kestrix::elf {

struct UnitHeader {
    std::size_t offset = 0;       // where the unit begins in the input
    std::size_t end = 0;          // one past its last byte, clamped to the section
    std::uint64_t length = 0;     // unit_length as stored
    std::uint16_t version = 0;
    std::uint8_t unit_type = 0;   // DW_UT_*; DW_UT_compile for versions 2 to 4
    std::uint8_t address_size = 0;
    std::uint64_t abbrev_offset = 0;
    std::uint8_t offset_size = 4; // 8 for a 64-bit DWARF unit
    std::size_t first_entry = 0;  // where its first entry begins in the input
    bool complete = false;        // the whole header lies inside the section

    // True for the units whose entries are walked: 32-bit DWARF, versions
    // 2 to 5, compile and partial units. Others are passed over by length.
    bool walked() const;
};

// The header at the cursor's position; the cursor is a window on the
// section and ends after the header. `end` stays within the window.
UnitHeader read_unit_header(ByteCursor cursor);

// The unit entry's base attributes (DWARF 5) and its low address, which the
// values of the unit's other entries are taken relative to.
struct UnitBases {
    std::uint64_t low_pc = 0;
    std::uint64_t str_offsets = 8;  // DW_AT_str_offsets_base; after a 32-bit contribution header
    std::uint64_t addr = 8;         // DW_AT_addr_base
    std::uint64_t loclists = 12;    // DW_AT_loclists_base; after a 32-bit list table header
    std::uint64_t rnglists = 12;    // DW_AT_rnglists_base
};

}  // namespace kestrix::elf
