#include "ieee695/ieee_trace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "driver/trace.h"

namespace kestrix::ieee695 {

void trace_format(RunState& run, OutStream* file, const char* fmt, ...) {
    if (!run.tracing()) return;
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    if (needed > 0) {
        std::string text(static_cast<std::size_t>(needed) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), fmt, again);
        text.resize(static_cast<std::size_t>(needed));
        trace_line(run, file, text);
    }
    va_end(again);
}

}  // namespace kestrix::ieee695
