// Rendering of the IEEE-695 reader's texts without printf: numbers and
// names are put straight into a character buffer (put_*), or appended to a
// trace line that is built in a buffer kept for the whole conversion
// (TraceText). The output files take millions of these lines, so nothing
// here formats, allocates or appends a character at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "driver/out_stream.h"
#include "driver/run_state.h"

namespace kestrix::ieee695 {

// Most characters put_decimal writes: "-9223372036854775808".
constexpr std::size_t max_decimal_chars = 20;
// Most characters put_hex and put_lower_hex write.
constexpr std::size_t max_hex_chars = 8;

// Each writes at `p` and returns the position after what it wrote.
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

// A line put together piece by piece in `buffer` (emptied first), then
// handed on whole. Numbers go through the put_* routines above.
class TraceText {
public:
    explicit TraceText(std::string& buffer) : text_(buffer) { text_.clear(); }
    TraceText& text(std::string_view piece) {
        text_.append(piece);
        return *this;
    }
    TraceText& hex(std::uint32_t value) { return number(put_hex(digits_, value)); }
    TraceText& lower_hex(std::uint32_t value) { return number(put_lower_hex(digits_, value)); }
    TraceText& decimal(std::int64_t value) { return number(put_decimal(digits_, value)); }
    std::string_view view() const { return text_; }

private:
    TraceText& number(const char* end) {
        text_.append(digits_, static_cast<std::size_t>(end - digits_));
        return *this;
    }

    std::string& text_;
    char digits_[max_decimal_chars];
};

}  // namespace kestrix::ieee695
