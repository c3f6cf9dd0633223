// The module records of a SYSROF load module: the header (format version and
// address width) and the section records (section start addresses). Each
// handler reads its record's payload through the cursor it is given.
#pragma once

#include "sysrof/sysrof_state.h"

namespace kestrix::sysrof {

// Takes the address width from the header payload; false when the format
// version is below 2. The width is taken even then.
bool read_header_record(SysrofState& state, ByteCursor payload);

// Stores the start address of every section entry in section_base_table.
void read_section_record(SysrofState& state, ByteCursor payload);

}  // namespace kestrix::sysrof
