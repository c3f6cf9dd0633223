// SYSROF record framing: physical records (type, length, payload, checksum)
// joined into logical records.
#pragma once

#include <cstdint>
#include <optional>

#include "sysrof/sysrof_codes.h"
#include "sysrof/sysrof_state.h"

namespace kestrix::sysrof {

// A logical record: its type (low seven bits of the last type byte) and a
// cursor over its payload.
struct SysrofRecord {
    std::uint8_t type = 0;
    ByteCursor payload;
};

// Reads one logical record at the cursor. A record of one physical record
// (nearly all of them) is read in place: its payload cursor is a window on
// the input. The payloads of a longer chain are joined in the state's
// record buffer, and the payload cursor reads that buffer until the next
// record is read. Nothing when a physical record's sum is not 0xFF or a
// record runs past the end of the input; the cursor is then failed.
std::optional<SysrofRecord> read_sysrof_record(SysrofState& state, ByteCursor& cursor);

}  // namespace kestrix::sysrof
