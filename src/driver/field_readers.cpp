/*
 * Reads length-prefixed names from a byte cursor and matches text against prefixes and type names,
 * folding only a-z where case is ignored.
 */
#include "driver/field_readers.h"

#include <algorithm>

namespace kestrix {

// The name is taken in one piece: the bytes that are there, up to the length,
// cut at the first zero byte.
void read_counted_name(ByteCursor& cursor, std::string& dest) {
    const std::size_t length = cursor.u8();
    const std::size_t there = std::min(length, cursor.remaining());
    // A copy looks ahead so that the real cursor moves only by what is kept: to the zero byte when
    // one cuts the name, otherwise past the bytes that were there.
    ByteCursor ahead = cursor;
    const std::string_view text = ahead.bytes(there);
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) {
        dest.assign(text.substr(0, zero));
        cursor.skip(zero);
        return;
    }
    dest.assign(text);
    cursor.skip(there);
    if (there < length) cursor.fail();
}

std::optional<std::size_t> match_prefix(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return std::nullopt;
    if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
    return prefix.size();
}

namespace {
char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool begins_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (upper_ascii(text[i]) != upper_ascii(prefix[i])) return false;
    return true;
}

std::optional<std::size_t> match_type_name(std::string_view text, std::string_view word) {
    std::size_t i = 0;
    while (i < word.size() && i < text.size() && upper_ascii(text[i]) == upper_ascii(word[i])) ++i;
    if (i < word.size()) return std::nullopt;
    // Bytes 0x80 and up are negative as signed char, so they end the word like a space does: word
    // "int" gives 3 on "INT x" but nothing on "integer".
    if (i < text.size() && static_cast<signed char>(text[i]) > 32) return std::nullopt;
    return i;
}

}  // namespace kestrix
