// Runs the IEEE-695 converter in this process on a module built by a test
// and hands back both output files, the console and the two counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrix::testing {

struct Ieee695Conversion {
    bool succeeded = false;
    std::string symbols;  // the symbol file, header line included
    std::string lines;    // the line file, header line included
    std::string console;
    std::uint32_t symbol_count = 0;
    std::uint32_t line_count = 0;
};

Ieee695Conversion convert_ieee695_module(const std::vector<std::uint8_t>& module, bool trace = false);

// The text of a file after its first line (the header line).
std::string after_header(const std::string& file);

}  // namespace kestrix::testing
