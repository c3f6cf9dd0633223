// The one bounds-checked reader through which every format reader reads its
// input. A cursor is a position inside a window [0, end) of the input bytes;
// positions are offsets from the start of the whole input, so a position
// taken from one cursor means the same byte in any other cursor over the
// same input.
//
// Reads never move past `end`. The first read that would is a failure: the
// cursor is marked failed, stays failed, moves to `end`, and that read and
// every later one yields zero. Callers read a run of fields and check
// `failed` once, as Go's debug/dwarf buf does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrix {

// The whole input file, owned by the driver for the run.
struct ByteView {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

struct ByteCursor {
    const std::uint8_t* base = nullptr;  // start of the whole input
    std::size_t end = 0;                 // window end (offset from base)
    std::size_t pos = 0;                 // current offset from base, <= end
    bool failed = false;

    // Bytes left before the window end.
    std::size_t remaining() const { return end - pos; }
    bool at_end() const { return pos >= end; }
    bool has(std::size_t n) const { return n <= end - pos; }

    // The readers below are defined here, inline: every byte of every
    // format goes through them.

    // Reads one byte; past the end: fails and yields 0.
    std::uint8_t u8() {
        if (failed || pos >= end) {
            fail();
            return 0;
        }
        return base[pos++];
    }
    // Looks at the byte `ahead` bytes after the position without moving;
    // outside the window yields 0 and does not fail the cursor.
    std::uint8_t peek(std::size_t ahead = 0) const {
        if (failed || ahead >= end - pos) return 0;
        return base[pos + ahead];
    }
    // Big-endian unsigned of 1 to 8 bytes; fails unless all bytes are there.
    std::uint64_t be(std::size_t size) {
        if (failed || size > 8 || !has(size)) {
            fail();
            return 0;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) value = (value << 8) | base[pos + i];
        pos += size;
        return value;
    }
    std::uint16_t be16() { return static_cast<std::uint16_t>(be(2)); }
    std::uint32_t be32() { return static_cast<std::uint32_t>(be(4)); }

    // Moves forward by n bytes; fails (moving to the end) when fewer remain.
    bool skip(std::size_t n) {
        if (failed || !has(n)) {
            fail();
            return false;
        }
        pos += n;
        return true;
    }
    // Moves to an absolute offset inside [0, end]; fails otherwise.
    bool seek(std::size_t offset);
    // The next n bytes as a view, advancing past them; fails (and yields an
    // empty view) when fewer remain.
    std::string_view bytes(std::size_t n);
    // Text up to the next zero byte (not included), advancing past the zero.
    // A text that runs to the window end fails the cursor and yields what
    // was there.
    std::string_view c_string();

    // A reader for the next `length` bytes, ending at the smaller of that
    // length and this window's end (overflow-checked). This cursor moves past
    // what the sub-reader covers.
    ByteCursor sub(std::size_t length);
    // A cursor over the same window at another absolute offset, not failed
    // unless the offset lies outside the window.
    ByteCursor at(std::size_t offset) const;

    void fail() { failed = true; pos = end; }
};

// A cursor over the whole input.
ByteCursor cursor_over(ByteView input);
// A cursor over [offset, offset + length) of the input, clamped to the
// input; an offset beyond the input gives a failed, empty cursor.
ByteCursor cursor_over(ByteView input, std::size_t offset, std::size_t length);

}  // namespace kestrix
