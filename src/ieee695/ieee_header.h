// The module header: MB with the processor and module names, AD, and the
// eight ASW records that give the offsets of the parts of the module.
#pragma once

#include "driver/byte_cursor.h"
#include "ieee695/ieee_state.h"

namespace kestrix::ieee695 {

// Reads the header from the cursor into state.header and traces it into
// the symbol file. False, with nothing traced, when MB or AD is not where
// it must be or the header runs past the end of the input.
bool read_ieee_header(IeeeState& state, ByteCursor& cursor);

}  // namespace kestrix::ieee695
