// printf-style formatting of this reader's own trace formats into a text.
#pragma once

#include <string>

namespace kestrix {

// Formats with a literal format of this program (never a text from the
// input; input texts go in as "%s" arguments).
std::string format_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kestrix
