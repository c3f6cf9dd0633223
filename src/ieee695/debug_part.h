// The block structure of the debug part: the loop over the top-level
// blocks, the type-definition block (BB1) and the module block (BB3).
//
// A block ends at its BE record or at the first code it does not accept,
// which is consumed like a BE; the enclosing reader goes on after it. A
// record that runs past the end of the input is not acted on and ends the
// walk (the cursor stays failed, so every reader stops at its next code).
#pragma once

#include "driver/byte_cursor.h"
#include "ieee695/ieee_state.h"

namespace kestrix::ieee695 {

// Walks the top-level blocks until a code that is not BB1, BB3, BB5, BB10,
// BB78 or BB79.
void walk_debug_part(IeeeState& state, ByteCursor& cursor);

// BB1: resets the type table and reads its NN and TY records.
void read_type_block(IeeeState& state, ByteCursor& cursor);

// BB3: a look-ahead pass over the contents finds the range of its function
// blocks, then the output pass writes. A module block whose contents run
// past the end of the input is not written at all: its range is unknown.
void read_module_block(IeeeState& state, ByteCursor& cursor);

// The contents of a BB3 block: BB4, BB6 and NN records. Returns the range
// of the function blocks among them (empty when there are none).
AddressRange walk_module_scope(IeeeState& state, ByteCursor& cursor, Pass pass);

}  // namespace kestrix::ieee695
