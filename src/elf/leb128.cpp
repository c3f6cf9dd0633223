#include "elf/leb128.h"

namespace kestrix::elf {

namespace {

// Decodes the groups and reports the final shift and last byte for sign
// extension.
std::uint32_t read_leb128_groups(ByteCursor& cursor, unsigned& shift, std::uint8_t& last) {
    std::uint32_t result = 0;
    shift = 0;
    last = 0;
    do {
        if (cursor.at_end()) {
            cursor.fail();
            return result;
        }
        last = cursor.u8();
        if (shift < 32) result |= static_cast<std::uint32_t>(last & 0x7F) << shift;
        // Past 32 bits the groups only move the reader on; the shift stops
        // growing so that a very long run of groups cannot wrap it.
        if (shift < 35) shift += 7;
    } while (last & 0x80);
    return result;
}

std::uint64_t read_leb128_groups_64(ByteCursor& cursor, unsigned& shift, std::uint8_t& last) {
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
    return read_leb128_groups_64(cursor, shift, last);
}

std::int64_t read_sleb128_64(ByteCursor& cursor) {
    unsigned shift;
    std::uint8_t last;
    std::uint64_t result = read_leb128_groups_64(cursor, shift, last);
    if (shift < 64 && (last & 0x40)) result |= ~std::uint64_t{0} << shift;
    return static_cast<std::int64_t>(result);
}

std::uint32_t read_uleb128_groups(ByteCursor& cursor) {
    unsigned shift;
    std::uint8_t last;
    return read_leb128_groups(cursor, shift, last);
}

std::int32_t read_sleb128(ByteCursor& cursor) {
    unsigned shift;
    std::uint8_t last;
    std::uint32_t result = read_leb128_groups(cursor, shift, last);
    if (shift < 32 && (last & 0x40)) result |= ~std::uint32_t{0} << shift;
    return static_cast<std::int32_t>(result);
}

}  // namespace kestrix::elf
