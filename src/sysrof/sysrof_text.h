// The lines of the SYSROF output files, rendered straight into the pending
// text of an output stream. A module has millions of line records and
// hundreds of thousands of symbol lines: each is rendered with digit-pair
// tables and fixed-size copies into room made once per record, without a
// temporary string or a call per field.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "driver/out_stream.h"

namespace kestrix::sysrof {

// The two characters of every byte in upper-case hexadecimal ("00" to "FF")
// and of every number below 100 in decimal ("00" to "99").
inline constexpr std::array<char, 512> hex_pairs = [] {
    std::array<char, 512> pairs{};
    const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 256; ++i) {
        pairs[2 * i] = digits[i >> 4];
        pairs[2 * i + 1] = digits[i & 0xF];
    }
    return pairs;
}();
inline constexpr std::array<char, 200> decimal_pairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Room for at most `most` more bytes at the end of the stream's pending
// text, to render into; end_text keeps what was rendered up to `end` (a
// pointer into that room) and hands a full buffer to the file. Nothing else
// may write to the stream in between.
char* text_room(OutStream& out, std::size_t most);
void end_text(OutStream& out, const char* end);

// Eight upper-case hexadecimal digits ("%08X").
inline char* put_hex8(char* p, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        std::memcpy(p, &hex_pairs[2 * ((value >> shift) & 0xFF)], 2);
        p += 2;
    }
    return p;
}

// A number in decimal, with a '-' when negative ("%lld").
char* put_decimal(char* p, std::int64_t value);

// A number right-aligned in at least five columns ("%5u"). Line numbers
// below 100000 (all of the 16-bit ones) take exactly five columns, rendered
// as five digits whose leading zeros become blanks.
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

// A line record: "0x", the address in eight hexadecimal digits, a blank,
// the line number right-aligned in five columns, "\n".
inline constexpr std::size_t line_record_size_max = 2 + 8 + 1 + 10 + 1;
inline char* put_line_record(char* p, std::uint32_t address, std::uint32_t line) {
    p[0] = '0';
    p[1] = 'x';
    p = put_hex8(p + 2, address);
    *p++ = ' ';
    p = put_line_number(p, line);
    *p++ = '\n';
    return p;
}

// A symbol line up to its tag: "0x", the address in eight hexadecimal
// digits, a blank, the name padded with blanks to 65 columns (never cut), a
// blank and the tag.
inline constexpr std::size_t symbol_name_columns = 65;
inline std::size_t symbol_line_start_size_max(std::string_view name, std::string_view tag) {
    return 2 + 8 + 1 + std::max(name.size(), symbol_name_columns) + 1 + tag.size();
}
char* put_symbol_line_start(char* p, std::uint32_t address, std::string_view name, std::string_view tag);

}  // namespace kestrix::sysrof
