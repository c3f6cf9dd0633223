/*
 * Gives the elf code a va_list entry point to the driver's text formatter.
 */
#include "elf/format_text.h"

#include <cstdarg>

#include "driver/out_stream.h"

namespace kestrix::elf {

// The caller must start the va_list before this call and end it afterwards.
std::string format_text_va(const char* fmt, va_list args) { return vformat_text(fmt, args); }

}  // namespace kestrix::elf
