// Source file records and line-number records: the SYSROF line file.
#pragma once

#include "sysrof/sysrof_state.h"

namespace kestrix::sysrof {

// Writes the file line of a source file record and makes its name current.
void write_source_file(SysrofState& state, ByteCursor payload);

// Writes one line record per line-number entry of kind 0.
void write_line_numbers(SysrofState& state, ByteCursor payload);

}  // namespace kestrix::sysrof
