// What one conversion works with: the state of the run (trace switch,
// counters, console), the input bytes, and the two output files. Every
// reader takes one by reference; it owns none of them.
#pragma once

#include "driver/byte_cursor.h"
#include "driver/run_state.h"
#include "output/output_files.h"

namespace kestrix {

struct ConversionContext {
    RunState& run;
    ByteView input;
    OutputFiles& files;
};

}  // namespace kestrix
