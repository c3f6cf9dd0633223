#include "ieee695/ieee_encoding.h"

namespace kestrix::ieee695 {

namespace {

bool single_byte_code(std::uint8_t b) {
    if (b <= 0x84) return true;                  // numbers, name lengths, 0x80, 0x81-0x84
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

bool assignment_code(std::uint8_t second) {
    switch (second) {
        case 0xC1: case 0xC2: case 0xC6: case 0xC7: case 0xC9: case 0xCC:
        case 0xCD: case 0xCE: case 0xD0: case 0xD2: case 0xD3: case 0xD7:
            return true;
        default:
            return false;
    }
}

bool attribute_code(std::uint8_t second) { return second == 0xC9 || second == 0xCE || second == 0xD8; }

bool block_code(std::uint8_t second) {
    switch (second) {
        case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06:
        case 0x0A: case 0x0B: case 0x14: case 0x4E: case 0x4F:
            return true;
        default:
            return false;
    }
}

// Characters of a name of `length` bytes: up to 1023 kept, cut at a zero
// byte; the cursor moves past all of them (or fails at the end).
std::string_view read_name_characters(ByteCursor& cursor, std::size_t length) {
    std::string_view text = cursor.bytes(length);
    if (cursor.failed()) text = {};
    text = text.substr(0, name_limit);
    const std::size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

std::size_t long_name_length(ByteCursor& cursor, std::uint32_t code) {
    return code == code_long_name_1 ? cursor.u8() : static_cast<std::size_t>(cursor.be16());
}

}  // namespace

std::uint32_t read_ieee_code(ByteCursor& cursor) {
    if (cursor.failed() || cursor.at_end()) {
        cursor.fail();
        return 0;
    }
    const std::uint8_t first = cursor.u8();
    if (first == 0xE2 || first == 0xF1 || first == 0xF8) {
        const std::uint8_t second = cursor.u8();
        if (cursor.failed()) return 0;
        const bool known = first == 0xE2 ? assignment_code(second)
                           : first == 0xF1 ? attribute_code(second)
                                           : block_code(second);
        return known ? (std::uint32_t{first} << 8) | second : 0;
    }
    return single_byte_code(first) ? first : 0;
}

std::uint32_t read_ieee_number_slow(ByteCursor& cursor) {
    const std::uint32_t code = read_ieee_code(cursor);
    if (code < 0x80) return code;
    if (code >= 0x81 && code <= 0x84) return static_cast<std::uint32_t>(cursor.be(code - 0x80));
    if (code == code_long_name_1 || code == code_long_name_2) {
        std::size_t length = long_name_length(cursor, code);
        cursor.skip(length);
    }
    return 0;
}

std::string_view read_ieee_name_view(ByteCursor& cursor) {
    const std::uint32_t code = read_ieee_code(cursor);
    if (code < 0x80) return read_name_characters(cursor, code);
    if (code == code_long_name_1 || code == code_long_name_2) {
        const std::size_t length = long_name_length(cursor, code);
        return read_name_characters(cursor, length);
    }
    if (code >= 0x81 && code <= 0x84) cursor.skip(code - 0x80);
    return {};
}

void read_ieee_name(ByteCursor& cursor, std::string& dest) { dest.assign(read_ieee_name_view(cursor)); }

}  // namespace kestrix::ieee695
