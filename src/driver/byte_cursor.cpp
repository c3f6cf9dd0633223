/*
 * Gives the bounds-checked cursor its stop texts and its moves: seek, at, window, zero-terminated
 * text, and cursors over the input. A move to an offset past the window end records the first stop
 * and parks the cursor at its end, so callers can check failed() once.
 */
#include "driver/byte_cursor.h"

#include <cstring>

namespace kestrix {

std::string_view stop_cause_text(StopCause cause) {
    switch (cause) {
        case StopCause::none: return "not stopped";
        case StopCause::past_end: return "past the end";
        case StopCause::outside_window: return "outside the window";
        case StopCause::unterminated: return "text without its zero byte";
        case StopCause::too_wide: return "number wider than 8 bytes";
        case StopCause::absent: return "nothing to read";
        case StopCause::bad_value: return "value rejected";
        case StopCause::bound_reached: return "bound reached";
    }
    return "unknown";
}

std::string describe_stop(const CursorStop& stop) {
    if (stop.cause == StopCause::none) return "not stopped";
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    // The hex is built by hand, most significant digit first. The do-while makes offset 0 print
    // "0"; offset 0x1C gives "stopped at 0x1C: past the end".
    std::size_t offset = stop.offset;
    do {
        hex.insert(hex.begin(), digits[offset & 0xF]);
        offset >>= 4;
    } while (offset != 0);
    std::string text = "stopped at 0x";
    text += hex;
    text += ": ";
    text += stop_cause_text(stop.cause);
    return text;
}

bool ByteCursor::seek(std::size_t offset) {
    if (failed() || offset > end_) {
        fail(StopCause::outside_window);
        return false;
    }
    pos_ = offset;
    return true;
}

std::string_view ByteCursor::c_string() {
    if (failed()) return {};
    const std::size_t start = pos_;
    // memchr runs only when bytes remain. Finding no zero makes `at` equal end_, which the check
    // below turns into an unterminated stop.
    const void* zero = start < end_ ? std::memchr(base_ + start, 0, end_ - start) : nullptr;
    const std::size_t at = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - base_) : end_;
    std::string_view text(reinterpret_cast<const char*>(base_ + start), at - start);
    if (at >= end_) {
        fail(StopCause::unterminated);
        return text;
    }
    pos_ = at + 1;  // past the terminating zero
    return text;
}

bool ByteCursor::window(std::size_t begin, std::size_t end) {
    // The window end and the position are clamped before the failed check. Even a stopped cursor
    // narrows and keeps pos_ <= end_.
    if (end < end_) end_ = end;
    if (pos_ > end_) pos_ = end_;
    if (failed()) return false;
    if (begin > end_) {
        fail(StopCause::outside_window);
        return false;
    }
    pos_ = begin;
    return true;
}

ByteCursor ByteCursor::at(std::size_t offset) const {
    ByteCursor other = *this;
    // The copy keeps the window and byte order but not this cursor's stop.
    other.cause_ = StopCause::none;
    other.stop_offset_ = 0;
    other.pos_ = 0;
    if (offset > end_) {
        other.fail(StopCause::outside_window);
        return other;
    }
    other.pos_ = offset;
    return other;
}

ByteCursor cursor_over(ByteView input) {
    ByteCursor cursor;
    cursor.base_ = input.data;
    cursor.end_ = input.size;
    return cursor;
}

ByteCursor cursor_over(ByteView input, std::size_t offset, std::size_t length) {
    ByteCursor whole = cursor_over(input);
    // An offset beyond the input gives back the whole cursor, failed and parked at its end.
    if (!whole.seek(offset)) return whole;
    return whole.sub(length);
}

}  // namespace kestrix
