// Generators of large synthetic load modules for the benchmark. Scale 1 is
// the base size; scale n makes a module n times as large.
#pragma once

#include <string>

namespace kestrix::bench {

std::string generate_sysrof(unsigned scale);
std::string generate_ieee695(unsigned scale);

}  // namespace kestrix::bench
