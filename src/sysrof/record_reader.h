// SYSROF record framing: physical records (type, length, payload, checksum)
// joined into logical records.
#pragma once

#include <cstdint>
#include <optional>

#include "sysrof/sysrof_codes.h"
#include "sysrof/sysrof_state.h"

namespace kestrix::sysrof {

// Reads one logical record at the cursor into the state's payload and
// returns its type. Nothing when a physical record's sum is not 0xFF or a
// record runs past the end of the input; the cursor is then failed.
std::optional<std::uint8_t> read_sysrof_record(SysrofState& state, ByteCursor& cursor);

}  // namespace kestrix::sysrof
