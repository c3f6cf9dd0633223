#include "elf/dwarf/leb128.h"

namespace kestrix::elf {

namespace {

// Decodes the groups and reports the final shift and last byte for sign
// extension. The result keeps the low 64 bits; past them the groups only
// move the reader on, and the shift stops growing so that a very long run
// of groups cannot wrap it.
std::uint64_t read_leb128_groups(ByteCursor& cursor, unsigned& shift, std::uint8_t& last) {
    std::uint64_t result = 0;
    shift = 0;
    last = 0;
    do {
        if (cursor.at_end()) {
            cursor.fail();
            return result;
        }
        last = cursor.u8();
        if (shift < 64) result |= static_cast<std::uint64_t>(last & 0x7F) << shift;
        if (shift < 70) shift += 7;
    } while (last & 0x80);
    return result;
}

}  // namespace

std::uint64_t read_uleb128_64(ByteCursor& cursor) {
    unsigned shift;
    std::uint8_t last;
    return read_leb128_groups(cursor, shift, last);
}

std::int64_t read_sleb128_64(ByteCursor& cursor) {
    unsigned shift;
    std::uint8_t last;
    std::uint64_t result = read_leb128_groups(cursor, shift, last);
    if (shift < 64 && (last & 0x40)) result |= ~std::uint64_t{0} << shift;
    return static_cast<std::int64_t>(result);
}

// The 32-bit readers keep the low 32 bits of the number.
std::uint32_t read_uleb128_groups(ByteCursor& cursor) {
    unsigned shift;
    std::uint8_t last;
    return static_cast<std::uint32_t>(read_leb128_groups(cursor, shift, last));
}

std::int32_t read_sleb128(ByteCursor& cursor) {
    unsigned shift;
    std::uint8_t last;
    std::uint32_t result = static_cast<std::uint32_t>(read_leb128_groups(cursor, shift, last));
    if (shift < 32 && (last & 0x40)) result |= ~std::uint32_t{0} << shift;
    return static_cast<std::int32_t>(result);
}

}  // namespace kestrix::elf
