/*
 * Reads IEEE-695 numbers and names through the cursor, sharing the length-code handling between
 * them. A name code where a number stands, or a number code where a name stands, is skipped whole
 * so the walk stays in step. Names come back as views into the input or copied into a string.
 */
#include "ieee695/ieee_encoding.h"

namespace kestrix::ieee695 {

namespace {

// Characters of a name of `length` bytes: up to 1023 kept, cut at a zero
// byte; the cursor moves past all of them (or fails at the end).
std::string_view read_name_characters(ByteCursor& cursor, std::size_t length) {
    std::string_view text = cursor.bytes(length);
    // A failed cursor gives no characters, so the view is emptied before it is cut.
    if (cursor.failed()) text = {};
    text = text.substr(0, name_limit);
    const std::size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

std::size_t long_name_length(ByteCursor& cursor, std::uint32_t code) {
    // 0xDE has one length byte, 0xDF a big-endian two-byte length.
    return code == code_long_name_1 ? cursor.u8() : static_cast<std::size_t>(cursor.be16());
}

}  // namespace

std::uint32_t read_ieee_number_slow(ByteCursor& cursor) {
    const std::uint32_t code = read_ieee_code(cursor);
    if (code < 0x80) return code;
    // 0x81 to 0x84 take 1 to 4 big-endian value bytes, e.g. 0x82 0x01 0x00 reads 256.
    if (code >= 0x81 && code <= 0x84) return static_cast<std::uint32_t>(cursor.be(code - 0x80));
    if (code == code_long_name_1 || code == code_long_name_2) {
        std::size_t length = long_name_length(cursor, code);
        cursor.skip(length);
    }
    // Also reached for 0x80 (an omitted number) and for the 0 of a rejected code or failed cursor.
    return 0;
}

std::string_view read_ieee_name_view(ByteCursor& cursor) {
    const std::uint32_t code = read_ieee_code(cursor);
    if (code < 0x80) return read_name_characters(cursor, code);
    if (code == code_long_name_1 || code == code_long_name_2) {
        const std::size_t length = long_name_length(cursor, code);
        return read_name_characters(cursor, length);
    }
    // A number where a name stands has its value bytes skipped and reads as an empty name.
    if (code >= 0x81 && code <= 0x84) cursor.skip(code - 0x80);
    return {};
}

void read_ieee_name(ByteCursor& cursor, std::string& dest) { dest.assign(read_ieee_name_view(cursor)); }

}  // namespace kestrix::ieee695
