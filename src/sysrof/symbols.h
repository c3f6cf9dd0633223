// Symbol, type and array records: the SYSROF symbol file.
#pragma once

#include "sysrof/sysrof_state.h"

namespace kestrix::sysrof {

// Reads a symbol record; counts it and either writes its line at once
// (external code labels) or leaves it waiting for its type record.
void read_symbol_record(SysrofState& state, ByteCursor payload);

// Writes the waiting symbol's line up to its type tag and a blank; true when
// it did (the line is then still open).
bool write_symbol_type(SysrofState& state, ByteCursor payload);

// Ends the open symbol line with the array bounds of an array record.
void write_array_bounds(SysrofState& state, ByteCursor payload);

}  // namespace kestrix::sysrof
