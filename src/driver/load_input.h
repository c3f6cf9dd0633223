// Reading the whole input file into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/command_line.h"

namespace kestrix {

// Reads the input file (the alternate name is tried when the first cannot be
// opened and the name had no extension). False when neither opens or the
// file is empty.
bool load_input(const FileNames& names, std::vector<std::uint8_t>& buffer);

}  // namespace kestrix
