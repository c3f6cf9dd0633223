// The one bounds-checked reader through which every format reader reads its
// input. A cursor is a position inside a window [0, end) of the input bytes;
// positions are offsets from the start of the whole input, so a position
// taken from one cursor means the same byte in any other cursor over the
// same input.
//
// The window is private: a cursor can narrow its own window (window, sub)
// but never widen it, so a read that a caller bounded stays bounded however
// the cursor is passed on. A read that must see further takes a fresh cursor
// from a wider window (the section's, say), not this one.
//
// Reads never move past `end()`. The first read that would is a stop: the
// cursor records where and why (stop()), stays stopped, moves to the end,
// and that read and every later one yields zero. Callers read a run of
// fields and check `failed()` once, as Go's debug/dwarf buf does.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kestrix {

// The whole input file, owned by the driver for the run.
struct ByteView {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Why a cursor stopped.
enum class StopCause : std::uint8_t {
    none,              // not stopped
    past_end,          // a read needed bytes beyond the window end
    outside_window,    // a move (seek, at, window) to an offset outside the window
    unterminated,      // a text ran to the window end without its zero byte
    too_wide,          // a number of more than 8 bytes was asked for
    absent,            // the bytes to read are not there at all (no such section)
    bad_value,         // a reader rejected what it read here
    bound_reached,     // a bound against hostile input cut the reading here
};

// Byte order of the numbers that number(), u16() and u32() read. Every
// format is big-endian, but for ELF read with "-g", whose header says.
enum class ByteOrder : std::uint8_t { big, little };

// The number of `size` bytes (1 to 8) at `p` in `order`. The widths of
// every field (1, 2, 4, 8) are one load and, where the order is not the
// machine's, one byte swap; other widths go byte by byte.
inline std::uint64_t load_number(const std::uint8_t* p, std::size_t size, ByteOrder order) {
    constexpr ByteOrder machine = std::endian::native == std::endian::little ? ByteOrder::little : ByteOrder::big;
    const bool swap = order != machine;
    switch (size) {
        case 1: return p[0];
        case 2: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return swap ? __builtin_bswap16(v) : v;
        }
        case 4: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return swap ? __builtin_bswap32(v) : v;
        }
        case 8: {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            return swap ? __builtin_bswap64(v) : v;
        }
        default: break;
    }
    std::uint64_t value = 0;
    if (order == ByteOrder::big) {
        for (std::size_t i = 0; i < size; ++i) value = (value << 8) | p[i];
    } else {
        for (std::size_t i = size; i > 0; --i) value = (value << 8) | p[i - 1];
    }
    return value;
}

// The first stop of a cursor: where (the absolute offset at which the
// failing read began) and why.
struct CursorStop {
    std::size_t offset = 0;
    StopCause cause = StopCause::none;
    bool operator==(const CursorStop&) const = default;
};

// "past the end", "outside the window", ...
std::string_view stop_cause_text(StopCause cause);
// "stopped at 0x1C: past the end"; "not stopped" when there is no stop.
std::string describe_stop(const CursorStop& stop);

class ByteCursor {
public:
    ByteCursor() = default;

    // Current offset from the start of the input, <= end().
    std::size_t position() const { return pos_; }
    // Window end (offset from the start of the input).
    std::size_t end() const { return end_; }
    bool failed() const { return cause_ != StopCause::none; }
    // The first stop, sticky; cause none while the cursor has not stopped.
    CursorStop stop() const { return {stop_offset_, cause_}; }

    // Bytes left before the window end.
    std::size_t remaining() const { return end_ - pos_; }
    bool at_end() const { return pos_ >= end_; }
    bool has(std::size_t n) const { return n <= end_ - pos_; }

    // The readers below are defined here, inline: every byte of every
    // format goes through them.

    // Reads one byte; past the end: fails and yields 0.
    std::uint8_t u8() {
        if (failed() || pos_ >= end_) {
            fail();
            return 0;
        }
        return base_[pos_++];
    }
    // Looks at the byte `ahead` bytes after the position without moving;
    // outside the window yields 0 and does not fail the cursor.
    std::uint8_t peek(std::size_t ahead = 0) const {
        if (failed() || ahead >= end_ - pos_) return 0;
        return base_[pos_ + ahead];
    }
    // Big-endian unsigned of 1 to 8 bytes; fails unless all bytes are there.
    std::uint64_t be(std::size_t size) {
        if (failed() || size > 8 || !has(size)) {
            fail(size > 8 ? StopCause::too_wide : StopCause::past_end);
            return 0;
        }
        const std::uint64_t value = load_number(base_ + pos_, size, ByteOrder::big);
        pos_ += size;
        return value;
    }
    std::uint16_t be16() { return static_cast<std::uint16_t>(be(2)); }
    std::uint32_t be32() { return static_cast<std::uint32_t>(be(4)); }

    // Unsigned of 1 to 8 bytes in the cursor's byte order (big-endian
    // unless set_byte_order said otherwise); fails like be().
    std::uint64_t number(std::size_t size) {
        if (order_ == ByteOrder::big) return be(size);
        if (failed() || size > 8 || !has(size)) {
            fail(size > 8 ? StopCause::too_wide : StopCause::past_end);
            return 0;
        }
        const std::uint64_t value = load_number(base_ + pos_, size, ByteOrder::little);
        pos_ += size;
        return value;
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(number(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(number(4)); }
    // Cursors made from this one (sub, at) keep its byte order.
    void set_byte_order(ByteOrder order) { order_ = order; }
    ByteOrder byte_order() const { return order_; }

    // The next byte when it is below 0x80 (a one-group LEB128 number, the
    // common case), consumed; otherwise nothing moves and the result is
    // negative.
    int small_uleb() {
        if (failed() || pos_ >= end_ || base_[pos_] >= 0x80) return -1;
        return base_[pos_++];
    }

    // Moves forward by n bytes; fails (moving to the end) when fewer remain.
    bool skip(std::size_t n) {
        if (failed() || !has(n)) {
            fail();
            return false;
        }
        pos_ += n;
        return true;
    }
    // Moves to an absolute offset inside [0, end]; fails otherwise.
    bool seek(std::size_t offset);
    // The next n bytes as a view, advancing past them; fails (and yields an
    // empty view) when fewer remain. Inline, like sub(): record readers take
    // a view and a sub-reader per record.
    std::string_view bytes(std::size_t n) {
        if (failed() || !has(n)) {
            fail();
            return {};
        }
        std::string_view view(reinterpret_cast<const char*>(base_ + pos_), n);
        pos_ += n;
        return view;
    }
    // Text up to the next zero byte (not included), advancing past the zero.
    // A text that runs to the window end fails the cursor and yields what
    // was there.
    std::string_view c_string();

    // Narrows this cursor to [begin, end): the window end becomes the
    // smaller of `end` and the current one, and the position `begin`. A
    // begin past the (narrowed) end fails the cursor. Never widens.
    bool window(std::size_t begin, std::size_t end);

    // A reader for the next `length` bytes, ending at the smaller of that
    // length and this window's end (overflow-checked). This cursor moves past
    // what the sub-reader covers.
    ByteCursor sub(std::size_t length) {
        ByteCursor child = *this;
        if (failed()) return child;
        // pos + length, without overflow, capped at this window's end.
        child.end_ = length <= end_ - pos_ ? pos_ + length : end_;
        pos_ = child.end_;
        return child;
    }
    // A cursor over the same window at another absolute offset, not failed
    // unless the offset lies outside the window.
    ByteCursor at(std::size_t offset) const;

    // Stops the cursor here for `cause` (the first stop is kept) and moves
    // it to the end.
    void fail(StopCause cause = StopCause::past_end) {
        if (!failed()) {
            stop_offset_ = pos_;
            cause_ = cause;
        }
        pos_ = end_;
    }

private:
    friend ByteCursor cursor_over(ByteView input);

    const std::uint8_t* base_ = nullptr;  // start of the whole input
    std::size_t end_ = 0;                 // window end (offset from base_)
    std::size_t pos_ = 0;                 // current offset from base_, <= end_
    std::size_t stop_offset_ = 0;
    StopCause cause_ = StopCause::none;
    ByteOrder order_ = ByteOrder::big;
};

// A cursor over the whole input.
ByteCursor cursor_over(ByteView input);
// A cursor over [offset, offset + length) of the input, clamped to the
// input; an offset beyond the input gives a failed, empty cursor.
ByteCursor cursor_over(ByteView input, std::size_t offset, std::size_t length);

}  // namespace kestrix
