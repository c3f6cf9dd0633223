// printf-style formatting of this reader's own trace formats into a text.
#pragma once

#include <cstdarg>
#include <string>

#include "driver/out_stream.h"

namespace kestrix::elf {

// Formats with a literal format of this program (never a text from the
// input; input texts go in as "%s" arguments): the driver's formatter.
using kestrix::format_text;
std::string format_text_va(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace kestrix::elf
