// BB5 blocks: source line numbers. A top-level block collects its
// (line number, address) pairs in the line slots and, when it ends, writes
// a file line with the base name of its source file and then its line
// records in ascending line order. Nested BB5 blocks (included files) are
// read and traced; their pairs are not recorded.
#pragma once

#include <string_view>

#include "driver/byte_cursor.h"
#include "ieee695/ieee_state.h"

namespace kestrix::ieee695 {

// Reads one BB5 block after its block code, with the blocks nested in it.
// Its trace lines go into the line file.
void read_line_block(IeeeState& state, ByteCursor& cursor, bool top_level);

// The text after the last ':', '\' or '/' of the name, looking from the
// last character back to the second one; the whole name when there is none.
std::string_view source_base_name(std::string_view name);

// Writes the file line for unit_name and the recorded line records, and
// empties the line slots.
void flush_ieee_lines(IeeeState& state);

}  // namespace kestrix::ieee695
