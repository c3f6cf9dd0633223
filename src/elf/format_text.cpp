#include "elf/format_text.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace kestrix {

std::string format_text(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = format_text_va(fmt, args);
    va_end(args);
    return text;
}

std::string format_text_va(const char* fmt, va_list args) {
    char local[256];
    va_list again;
    va_copy(again, args);
    int needed = std::vsnprintf(local, sizeof local, fmt, args);
    std::string text;
    if (needed >= 0 && static_cast<std::size_t>(needed) < sizeof local) {
        text.assign(local, static_cast<std::size_t>(needed));
    } else if (needed >= 0) {
        std::vector<char> big(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, again);
        text.assign(big.data(), static_cast<std::size_t>(needed));
    }
    va_end(again);
    return text;
}

}  // namespace kestrix
