// Small, valid modules of every format for the fuzzers to start from.
#pragma once

#include <string>
#include <vector>

namespace kestrix::testing {

struct Seed {
    std::string target;  // fuzz target: sysrof, elf, ieee695, command_line
    std::string name;
    std::string bytes;
};

std::vector<Seed> seed_modules();

// ELF modules for the reading with "-g" (little-endian ones among them,
// which the default reading does not read).
std::vector<Seed> standard_seed_modules();

}  // namespace kestrix::testing
