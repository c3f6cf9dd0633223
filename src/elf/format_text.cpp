#include "elf/format_text.h"

#include <cstdarg>

#include "driver/out_stream.h"

namespace kestrix::elf {

std::string format_text(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformat_text(fmt, args);
    va_end(args);
    return text;
}

std::string format_text_va(const char* fmt, va_list args) { return vformat_text(fmt, args); }

}  // namespace kestrix::elf
