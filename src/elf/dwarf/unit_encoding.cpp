#include "elf/dwarf/unit_encoding.h"

#include <algorithm>

#include "elf/dwarf/dwarf_codes.h"

namespace kestrix::elf {

namespace {

// unit_length of 0xffffffff introduces the 8-byte length of 64-bit DWARF;
// 0xfffffff0 to 0xfffffffe are reserved.
constexpr std::uint32_t dwarf64_escape = 0xffffffff;
constexpr std::uint32_t first_reserved_length = 0xfffffff0;

}  // namespace

bool UnitEncoding::walked() const {
    if (!complete || offset_size != 4 || version < 2 || version > 5) return false;
    return unit_type == DW_UT_compile || unit_type == DW_UT_partial;
}

UnitEncoding file_encoding(const ElfFile& file) {
    UnitEncoding encoding;
    encoding.address_size = static_cast<std::uint8_t>(file.address_size);
    encoding.byte_order = file.byte_order;
    return encoding;
}

UnitEncoding read_unit_header(ByteCursor cursor) {
    UnitEncoding unit;
    unit.offset = cursor.position();
    unit.byte_order = cursor.byte_order();
    const std::uint32_t initial = cursor.u32();
    std::size_t length_end = cursor.position();
    if (initial == dwarf64_escape) {
        unit.offset_size = 8;
        unit.length = cursor.number(8);
        length_end = cursor.position();
    } else {
        unit.length = initial;
        // A reserved length says nothing of where the unit ends: the rest of
        // the section is taken as the unit and not walked.
        if (initial >= first_reserved_length) unit.length = cursor.end() - std::min(length_end, cursor.end());
    }
    const std::size_t room = cursor.end() - std::min(length_end, cursor.end());
    unit.end = length_end + static_cast<std::size_t>(std::min<std::uint64_t>(unit.length, room));
    ByteCursor fields = cursor;
    fields.window(std::min(length_end, unit.end), unit.end);
    unit.version = fields.u16();
    if (unit.version >= 5) {
        unit.unit_type = fields.u8();
        unit.address_size = fields.u8();
        unit.abbrev_offset = fields.number(unit.offset_size);
        // Type and skeleton units carry more header fields; they are not
        // walked, so their entries need no start.
    } else {
        unit.unit_type = DW_UT_compile;
        unit.abbrev_offset = fields.number(unit.offset_size);
        unit.address_size = fields.u8();
    }
    unit.complete = !fields.failed() && initial < first_reserved_length;
    unit.first_entry = fields.position();
    return unit;
}

}  // namespace kestrix::elf
