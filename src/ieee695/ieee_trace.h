// printf-style trace lines of the IEEE-695 reader. The text is built only
// while tracing is on; formats are literals of this program, and names
// from the input are only ever arguments.
#pragma once

#include "driver/out_stream.h"
#include "driver/run_state.h"

namespace kestrix::ieee695 {

void trace_format(RunState& run, OutStream* file, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

}  // namespace kestrix::ieee695
