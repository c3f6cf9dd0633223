// Function blocks: BB4 (global function) and BB6 (local function or nested
// block). Each is read as a look-ahead pass over its contents, which finds
// its BE and end address, and then a pass in the caller's mode, which in
// the output pass writes the function's record before those of its
// variables and nested blocks.
//
// The look-ahead result of a block depends only on where the block stands,
// so it is kept per block: each block's contents are looked ahead once,
// however deeply blocks nest, and the output stays that of reading every
// block twice per call.
#pragma once

#include <cstdint>

#include "driver/byte_cursor.h"
#include "ieee695/ieee_state.h"

namespace kestrix::ieee695 {

enum class FunctionKind { global, local };  // BB4, BB6

// Reads a function block after its block code, with its BE and end address,
// and returns the range it covers with the blocks in it (empty when its
// header could not be read). A block whose contents or end address run past
// the end of the input is not written at all (its end address is unknown)
// and ends the walk.
AddressRange read_function_block(IeeeState& state, ByteCursor& cursor, Pass pass, FunctionKind kind);

// The contents of a function block: BB6 and NN records; returns after the
// code that ended them (normally the BE before the end address), with the
// range of the BB6 blocks among them.
AddressRange walk_function_scope(IeeeState& state, ByteCursor& cursor, Pass pass, std::uint32_t start,
                                 std::uint32_t end);

}  // namespace kestrix::ieee695
