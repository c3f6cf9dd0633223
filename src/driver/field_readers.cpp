#include "driver/field_readers.h"

namespace kestrix {

void read_counted_name(ByteCursor& cursor, std::string& dest) {
    dest.clear();
    std::size_t length = cursor.u8();
    for (std::size_t i = 0; i < length; ++i) {
        if (cursor.at_end()) {
            cursor.fail();
            return;
        }
        char c = static_cast<char>(cursor.peek(0));
        if (c == '\0') return;
        dest.push_back(c);
        cursor.u8();
    }
}

std::optional<std::size_t> match_prefix(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return std::nullopt;
    if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
    return prefix.size();
}

namespace {
char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::optional<std::size_t> match_type_name(std::string_view text, std::string_view word) {
    std::size_t i = 0;
    while (i < word.size() && i < text.size() && upper_ascii(text[i]) == upper_ascii(word[i])) ++i;
    if (i < word.size()) return std::nullopt;
    if (i < text.size() && static_cast<signed char>(text[i]) > 32) return std::nullopt;
    return i;
}

}  // namespace kestrix
