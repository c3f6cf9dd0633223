// The three converters share one contract: they create the line file and
// then the symbol file, write them from the input, close both, and return
// true for success. The input stays the driver's.
#pragma once

#include <string>

#include "driver/byte_cursor.h"
#include "driver/run_state.h"

namespace kestrix {

bool convert_elf(RunState& run, const std::string& line_file_name, const std::string& symbol_file_name,
                 ByteView input);
bool convert_sysrof(RunState& run, const std::string& line_file_name, const std::string& symbol_file_name,
                    ByteView input);
bool convert_ieee695(RunState& run, const std::string& line_file_name, const std::string& symbol_file_name,
                     ByteView input);

enum class InputFormat { elf, ieee695, sysrof };

// ELF magic at the start: ELF; first byte 0xE0: IEEE-695; anything else is
// left to the SYSROF reader, which rejects what it cannot read.
InputFormat recognise_format(ByteView input);

}  // namespace kestrix
