// How many threads a conversion may use.
#pragma once

#include <cstdint>

namespace kestrix {

// The processors this program may run on (at least 1), or 1 on a build
// without threads.
std::uint32_t available_threads();

}  // namespace kestrix
