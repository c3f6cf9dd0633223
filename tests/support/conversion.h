// Runs one converter in this process on bytes built by a test, in a scratch
// directory, and hands back both files and the counters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/byte_cursor.h"
#include "driver/converters.h"

namespace kestrix::testing {

struct Conversion {
    bool ok = false;
    bool line_file_written = false;
    bool symbol_file_written = false;
    std::string line_file;
    std::string symbol_file;
    std::string console;
    std::vector<std::string> notices;  // the lines the driver prints after the completion report
    unsigned long symbols = 0;
    unsigned long lines = 0;
};

using ConverterFn = bool (*)(RunState&, const std::string&, const std::string&, ByteView);

// `standard_dwarf`: as with "-g"; `threads`: the threads the reader may
// use (the program uses as many as the machine has processors).
Conversion convert_bytes(ConverterFn converter, const std::string& input, bool trace = false,
                         bool standard_dwarf = false, std::uint32_t threads = 1);
Conversion convert_bytes(ConverterFn converter, const std::vector<std::uint8_t>& input, bool trace = false,
                         bool standard_dwarf = false, std::uint32_t threads = 1);

// The text of a file after its first line (the header line).
std::string after_header(const std::string& file);

}  // namespace kestrix::testing
