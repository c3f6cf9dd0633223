// Numbers and texts put straight into a character buffer, for writers of
// millions of short lines: nothing here formats, allocates or appends a
// character at a time. Each routine writes at `p` and returns the position
// after what it wrote.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kestrix {

// Most characters put_decimal writes: "-9223372036854775808".
constexpr std::size_t max_decimal_chars = 20;
// Most characters put_hex and put_lower_hex write.
constexpr std::size_t max_hex_chars = 8;

// The two characters of every byte in hexadecimal, in the case of `digits`
// ("0123456789ABCDEF" or its lower-case form).
constexpr std::array<char, 512> make_hex_pairs(std::string_view digits) {
    std::array<char, 512> pairs{};
    for (int i = 0; i < 256; ++i) {
        pairs[2 * i] = digits[static_cast<std::size_t>(i >> 4)];
        pairs[2 * i + 1] = digits[static_cast<std::size_t>(i & 0xF)];
    }
    return pairs;
}

// The two characters of every byte in upper-case hexadecimal ("00" to "FF")
// and of every number below 100 in decimal ("00" to "99").
inline constexpr std::array<char, 512> hex_pairs = make_hex_pairs("0123456789ABCDEF");
inline constexpr std::array<char, 200> decimal_pairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

inline char* put_text(char* p, std::string_view text) {
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    return p + text.size();
}
// Upper-case hexadecimal without leading zeros, as "%X" writes it.
char* put_hex(char* p, std::uint32_t value);
// Lower-case hexadecimal without leading zeros, as "%x" writes it.
char* put_lower_hex(char* p, std::uint32_t value);
// Decimal with a '-' when negative, as "%d" writes it.
char* put_decimal(char* p, std::int64_t value);

// Eight upper-case hexadecimal digits ("%08X").
inline char* put_hex8(char* p, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        std::memcpy(p, &hex_pairs[2 * ((value >> shift) & 0xFF)], 2);
        p += 2;
    }
    return p;
}

// A number right-aligned in at least five columns ("%5u"), as line numbers
// are written. Those below 100000 (all of the 16-bit ones) take exactly five
// columns, rendered as five digits whose leading zeros become blanks.
char* put_wide_line_number(char* p, std::uint32_t line);
inline char* put_line_number(char* p, std::uint32_t line) {
    if (line >= 100000) return put_wide_line_number(p, line);
    const std::uint32_t low = line % 10000;
    p[0] = static_cast<char>('0' + line / 10000);
    std::memcpy(p + 1, &decimal_pairs[2 * (low / 100)], 2);
    std::memcpy(p + 3, &decimal_pairs[2 * (low % 100)], 2);
    if (line < 10000) p[0] = ' ';
    if (line < 1000) p[1] = ' ';
    if (line < 100) p[2] = ' ';
    if (line < 10) p[3] = ' ';
    return p + 5;
}

}  // namespace kestrix
