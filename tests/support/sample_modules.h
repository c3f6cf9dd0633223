// Complete sample modules, used by the end-to-end tests and written out as
// the bundled example.
#pragma once

#include "support/sysrof_writer.h"

namespace kestrix::testing {

// A small SYSROF load module: two source files with line records, external
// and scoped symbols of every type tag, arrays, a function scope and a
// record split over continuation records.
SysrofWriter sample_sysrof_module();

}  // namespace kestrix::testing
