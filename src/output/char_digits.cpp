#include "output/char_digits.h"

#include <array>
#include <bit>

namespace kestrix {

namespace {

// The two digits of every byte in lower-case hexadecimal ("%x").
constexpr std::array<char, 512> lower_hex_pairs = make_hex_pairs("0123456789abcdef");

// The digits are counted first and then written from the last one back,
// straight into place.
char* put_hex_digits(char* p, std::uint32_t value, const std::array<char, 512>& pairs) {
    const int bits = 32 - std::countl_zero(value | 1u);
    char* end = p + (bits + 3) / 4;
    char* at = end;
    while (at - p >= 2) {
        const std::size_t byte = value & 0xFF;
        *--at = pairs[2 * byte + 1];
        *--at = pairs[2 * byte];
        value >>= 8;
    }
    if (at != p) *--at = pairs[2 * (value & 0xF) + 1];
    return end;
}

}  // namespace

char* put_hex(char* p, std::uint32_t value) { return put_hex_digits(p, value, hex_pairs); }

char* put_lower_hex(char* p, std::uint32_t value) { return put_hex_digits(p, value, lower_hex_pairs); }

char* put_decimal(char* p, std::int64_t value) {
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (value < 0) *p++ = '-';
    // 10^19 is the largest power of ten below 2^64: a magnitude at or above
    // it has 20 digits.
    std::size_t count = 1;
    for (std::uint64_t power = 10; count < 20 && magnitude >= power; power *= 10) ++count;
    char* end = p + count;
    char* at = end;
    while (at - p >= 2) {
        const std::size_t pair = static_cast<std::size_t>(magnitude % 100);
        magnitude /= 100;
        *--at = decimal_pairs[2 * pair + 1];
        *--at = decimal_pairs[2 * pair];
    }
    if (at != p) *--at = static_cast<char>('0' + magnitude);
    return end;
}

char* put_wide_line_number(char* p, std::uint32_t line) {
    // Six digits or more fill their columns.
    return line < 100000 ? put_line_number(p, line) : put_decimal(p, line);
}

}  // namespace kestrix
