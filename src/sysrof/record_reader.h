// SYSROF record framing: physical records (type, length, payload, checksum)
// joined into logical records.
#pragma once

#include <cstdint>
#include <optional>

#include "sysrof/sysrof_state.h"

namespace kestrix {

// Record types (low seven bits of the last type byte).
enum : std::uint8_t {
    header_record = 0x04,
    section_record = 0x30,
    symbol_record = 0x34,
    line_number_record = 0x38,
    source_file_record = 0x40,
    type_record = 0x44,
    array_record = 0x4E,
};

// Reads one logical record at the cursor into the state's payload and
// returns its type. Nothing when a physical record's sum is not 0xFF or a
// record runs past the end of the input; the cursor is then failed.
std::optional<std::uint8_t> read_sysrof_record(SysrofState& state, ByteCursor& cursor);

}  // namespace kestrix
