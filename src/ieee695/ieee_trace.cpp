/*
 * Formats a printf-style trace line and passes it to trace_line, doing no formatting while tracing
 * is off.
 */
#include "ieee695/ieee_trace.h"

#include <cstdarg>
#include <string>

#include "driver/trace.h"

namespace kestrix::ieee695 {

void trace_format(RunState& run, OutStream* file, const char* fmt, ...) {
    if (!run.tracing()) return;
    va_list args;
    va_start(args, fmt);
    const std::string text = vformat_text(fmt, args);
    va_end(args);
    trace_line(run, file, text);
}

}  // namespace kestrix::ieee695
