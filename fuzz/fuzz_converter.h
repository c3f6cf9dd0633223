// Runs one converter on a fuzzer's bytes, with both output files sent to
// the null device and the console kept in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/converters.h"

namespace kestrix::fuzz {

using Converter = bool (*)(RunState&, const std::string&, const std::string&, ByteView);

// `standard_dwarf`: also as with "-g" (the ELF reader's second reading).
inline void convert_once(Converter converter, const std::uint8_t* data, std::size_t size,
                         bool standard_dwarf = false) {
    // Both trace settings matter: trace mode renders every field it reads.
    for (bool standard : {false, true}) {
        if (standard && !standard_dwarf) continue;
        for (std::uint16_t level : {std::uint16_t{0}, trace_on}) {
            OutStream console;
            RunState run;
            run.console = &console;
            run.debug_level = level;
            run.standard_dwarf = standard;
            // The ELF reader walks units on several threads when it may: the
            // plain default reading and the traced standard one do, the other
            // two read on one thread.
            run.threads = (standard == (level == trace_on)) ? 2 : 1;
            converter(run, "/dev/null", "/dev/null", ByteView{data, size});
        }
    }
}

}  // namespace kestrix::fuzz
