// printf-style formatting of this reader's own trace formats into a text.
#pragma once

#include <cstdarg>
#include <string>

namespace kestrix::elf {

// Formats with a literal format of this program (never a text from the
// input; input texts go in as "%s" arguments).
std::string format_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format_text_va(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace kestrix::elf
