// Shared readers for big-endian fields and length-prefixed names, and the two
// text matchers used on section names and type names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "driver/byte_cursor.h"

namespace kestrix {

// Reads a big-endian field of `size` bytes into the low-order bytes of
// `dest`, leaving its other bytes as they were:
//   size 2, 4, 8: the value of those bytes, advancing by size;
//   size 1: one byte; size 0: one byte without advancing;
//   any other size: dest untouched, advancing by size.
// A field that runs past the cursor's end fails the cursor; dest is then
// left as it was.
template <typename T>
void read_be_field(ByteCursor& cursor, T& dest, std::uint16_t size) {
    static_assert(std::is_unsigned_v<T>);
    std::uint64_t value = 0;
    std::size_t stored = size;
    if (size == 0) {
        if (!cursor.has(1)) {
            cursor.fail();
            return;
        }
        value = cursor.peek(0);
        stored = 1;
    } else if (size == 1 || size == 2 || size == 4 || size == 8) {
        if (!cursor.has(size)) {
            cursor.fail();
            return;
        }
        value = cursor.be(size);
    } else {
        cursor.skip(size);
        return;
    }
    if (stored >= sizeof(T)) {
        dest = static_cast<T>(value);
    } else {
        const std::uint64_t mask = (std::uint64_t{1} << (8 * stored)) - 1;
        dest = static_cast<T>((static_cast<std::uint64_t>(dest) & ~mask) | (value & mask));
    }
}

// Reads a length byte n and up to n characters after it, stopping early at a
// zero byte; the cursor ends after the characters copied (so at the zero byte
// when one cut the name short). A name that runs past the cursor's end keeps
// what was there and fails the cursor.
void read_counted_name(ByteCursor& cursor, std::string& dest);

// Exact prefix test: the position in `text` just after `prefix` when `text`
// begins with it, else nothing.
std::optional<std::size_t> match_prefix(std::string_view text, std::string_view prefix);

// Whole-word, case-insensitive (a-z only) test that `text` begins with
// `word`: the word must be followed by the end of the text or by a byte whose
// value as a signed char is 32 or less. The position after the word, or
// nothing.
std::optional<std::size_t> match_type_name(std::string_view text, std::string_view word);

// Case-insensitive (a-z only) test that `text` begins with `prefix`, with
// no condition on what follows.
bool begins_ignoring_case(std::string_view text, std::string_view prefix);

}  // namespace kestrix
