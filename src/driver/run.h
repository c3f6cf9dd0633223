// One whole run of the program, from the arguments to the exit status.
#pragma once

#include <string>
#include <vector>

#include "driver/out_stream.h"

namespace kestrix {

constexpr int exit_success = 0;
constexpr int exit_failure = -1;

// Runs the program on `args` (argument 0 is the program path), writing the
// console text to `console`. Returns the exit status.
int run_kestrix(const std::vector<std::string>& args, OutStream& console);

}  // namespace kestrix
