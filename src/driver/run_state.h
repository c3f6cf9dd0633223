// The state that one conversion shares across readers: the trace switch, the
// two counters of the completion report, the console, and the lines the
// driver prints at the end. Each conversion
// starts from a fresh RunState.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/out_stream.h"

namespace kestrix {

// debug_level value that switches trace output on ("-d").
constexpr std::uint16_t trace_on = 65535;

struct RunState {
    std::uint16_t debug_level = 0;
    // "-g": ELF/DWARF read as the standard defines it (see CommandLine).
    bool standard_dwarf = false;
    std::uint32_t symbol_count = 0;
    std::uint32_t line_count = 0;
    OutStream* console = nullptr;  // standard output, or a capture in tests
    // Threads a reader may walk parts of the input on at once (the ELF
    // reader's units); the output is the same for any number.
    std::uint32_t threads = 1;
    // What the driver prints after the failure message: the file and the
    // system's reason ("cannot create out/prog.SYM: Permission denied"), or
    // nothing. Texts in notices.h.
    std::string failure_detail;
    // English lines, without their line end, that the driver prints after
    // the completion report or after the failure message and its detail:
    // why less was converted than the input seems to hold, and what to do.
    std::vector<std::string> notices;

    bool tracing() const { return debug_level == trace_on; }
    void count_symbol() { ++symbol_count; }
    void count_line() { ++line_count; }
};

}  // namespace kestrix
