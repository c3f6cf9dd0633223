// Numbers and texts put straight into a character buffer, for writers of
// millions of short lines: nothing here formats, allocates or appends a
// character at a time. Each routine writes at `p` and returns the position
// after what it wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kestrix {

// Most characters put_decimal writes: "-9223372036854775808".
constexpr std::size_t max_decimal_chars = 20;
// Most characters put_hex and put_lower_hex write.
constexpr std::size_t max_hex_chars = 8;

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

}  // namespace kestrix
