// The three encodings every IEEE-695 record is built from: record and item
// codes of one or two bytes, numbers of up to four bytes, and names with a
// short or long length. All reads go through the bounds-checked cursor; a
// value that runs past the end of the input fails the cursor, and a failed
// cursor yields the code 0, which no reader accepts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/byte_cursor.h"

namespace kestrix::ieee695 {

// The codes the readers test for.
enum : std::uint32_t {
    code_omitted = 0x80,  // an omitted number: value 0
    code_long_name_1 = 0xDE,
    code_long_name_2 = 0xDF,
    code_mb = 0xE0,  // module begin
    code_me = 0xE1,  // module end
    code_ad = 0xEC,  // address descriptor
    code_nn = 0xF0,
    code_ty = 0xF2,
    code_be = 0xF9,  // block end
    code_asn = 0xE2CE,
    code_asw = 0xE2D7,
    code_atn = 0xF1CE,
    code_bb1 = 0xF801,
    code_bb3 = 0xF803,
    code_bb4 = 0xF804,
    code_bb5 = 0xF805,
    code_bb6 = 0xF806,
    code_bb10 = 0xF80A,
    code_bb11 = 0xF80B,
    code_bb78 = 0xF84E,
    code_bb79 = 0xF84F,
};

// Names are kept to this many characters (a 1024-byte text with its end).
constexpr std::size_t name_limit = 1023;

// The codes of the format. A first byte is a code of its own, the first of
// a two-byte code (0xE2: assignments, 0xF1: attributes, 0xF8: blocks), or
// no code.
constexpr bool single_byte_code(std::uint8_t b) {
    if (b <= 0x84) return true;  // numbers, name lengths, 0x80, 0x81-0x84
    if (b >= 0xA2 && b <= 0xBF) return true;
    switch (b) {
        case 0xC9: case 0xCC: case 0xCE: case 0xD2: case 0xD3: case 0xD8:
        case 0xDE: case 0xDF: case 0xE0: case 0xE1:
        case 0xF2: case 0xF4: case 0xF7: case 0xF9: case 0xFA: case 0xFB:
            return true;
        default:
            break;
    }
    return (b >= 0xE3 && b <= 0xE9) || (b >= 0xEC && b <= 0xF0);
}

constexpr bool assignment_code(std::uint8_t second) {
    switch (second) {
        case 0xC1: case 0xC2: case 0xC6: case 0xC7: case 0xC9: case 0xCC:
        case 0xCD: case 0xCE: case 0xD0: case 0xD2: case 0xD3: case 0xD7:
            return true;
        default:
            return false;
    }
}

constexpr bool attribute_code(std::uint8_t second) { return second == 0xC9 || second == 0xCE || second == 0xD8; }

constexpr bool block_code(std::uint8_t second) {
    switch (second) {
        case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06:
        case 0x0A: case 0x0B: case 0x14: case 0x4E: case 0x4F:
            return true;
        default:
            return false;
    }
}

// The tests above as tables, one lookup per byte: for a first byte, the
// family of two-byte codes it begins (or `single_code`, or 0 for none);
// for a second byte, the families in which it completes a code.
enum : std::uint8_t { assignment_family = 1, attribute_family = 2, block_family = 4, single_code = 8 };

inline constexpr std::array<std::uint8_t, 256> first_byte_kinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    for (unsigned b = 0; b < 256; ++b)
        kinds[b] = single_byte_code(static_cast<std::uint8_t>(b)) ? single_code : 0;
    kinds[0xE2] = assignment_family;
    kinds[0xF1] = attribute_family;
    kinds[0xF8] = block_family;
    return kinds;
}();

inline constexpr std::array<std::uint8_t, 256> second_byte_families = [] {
    std::array<std::uint8_t, 256> families{};
    for (unsigned b = 0; b < 256; ++b) {
        const auto second = static_cast<std::uint8_t>(b);
        families[b] = static_cast<std::uint8_t>((assignment_code(second) ? assignment_family : 0) |
                                                (attribute_code(second) ? attribute_family : 0) |
                                                (block_code(second) ? block_family : 0));
    }
    return families;
}();

// Reads a record or item code: one byte, or two after 0xE2, 0xF1 and 0xF8.
// Bytes and pairs that are not codes of the format yield 0. Inline: every
// record begins with one.
inline std::uint32_t read_ieee_code(ByteCursor& cursor) {
    if (cursor.failed() || cursor.at_end()) {
        cursor.fail();
        return 0;
    }
    const std::uint8_t first = cursor.u8();
    const std::uint8_t kind = first_byte_kinds[first];
    if (kind == single_code) return first;
    if (kind == 0) return 0;
    const std::uint8_t second = cursor.u8();
    if (cursor.failed()) return 0;
    return (second_byte_families[second] & kind) ? (std::uint32_t{first} << 8) | second : 0;
}

// read_ieee_number for every code but the common ones, which the inline
// reader below takes itself.
std::uint32_t read_ieee_number_slow(ByteCursor& cursor);

// Reads a number: a code and the bytes it introduces.
//   0x00-0x7F: the code itself; 0x80: 0; 0x81-0x84: 1 to 4 bytes big-endian.
// A long-name code where a number stands skips the whole name and reads as
// 0, so the walk stays in step with the input. Any other code reads as 0
// and nothing after it is taken (so the 5- to 8-byte prefixes 0x85-0x88
// leave their value bytes to be read as codes).
//
// Numbers are most of the bytes of a module: a value below 0x80, 0x80, and
// 1 to 4 value bytes that are all there are read here, inline; every other
// case goes to read_ieee_number_slow.
inline std::uint32_t read_ieee_number(ByteCursor& cursor) {
    if (cursor.failed() || cursor.at_end()) return read_ieee_number_slow(cursor);
    const std::uint8_t first = cursor.peek();
    if (first < 0x80) {
        cursor.skip(1);
        return first;
    }
    const std::size_t width = first - 0x80u;
    if (width > 4 || !cursor.has(width + 1)) return read_ieee_number_slow(cursor);
    cursor.skip(1);
    return static_cast<std::uint32_t>(cursor.be(width));
}

// Reads a name into `dest`: a length code 0x00-0x7F, 0xDE with one length
// byte or 0xDF with two, then that many characters. At most 1023 characters
// are kept and copying stops at a zero byte, but the cursor always moves
// past the whole name. 0x80 is an empty name. A number code where a name
// stands skips the number and gives an empty name. Any other code gives an
// empty name and nothing after it is taken.
void read_ieee_name(ByteCursor& cursor, std::string& dest);

// The same name as a view into the input, for names that are only written
// out while the input is there: no copy is made.
std::string_view read_ieee_name_view(ByteCursor& cursor);

}  // namespace kestrix::ieee695
