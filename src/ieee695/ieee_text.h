// Rendering of the IEEE-695 reader's texts without printf: numbers and
// names are put straight into a character buffer (output/char_digits.h),
// or appended to a trace line that is built in a buffer kept for the whole
// conversion (TraceText).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "driver/out_stream.h"
#include "driver/run_state.h"
#include "output/char_digits.h"

namespace kestrix::ieee695 {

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
