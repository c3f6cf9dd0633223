// The three encodings every IEEE-695 record is built from: record and item
// codes of one or two bytes, numbers of up to four bytes, and names with a
// short or long length. All reads go through the bounds-checked cursor; a
// value that runs past the end of the input fails the cursor, and a failed
// cursor yields the code 0, which no reader accepts.
#pragma once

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

// Reads a record or item code: one byte, or two after 0xE2, 0xF1 and 0xF8.
// Bytes and pairs that are not codes of the format yield 0.
std::uint32_t read_ieee_code(ByteCursor& cursor);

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
