// LEB128 numbers as DWARF 2 stores them, held in 32 bits.
#pragma once

#include <cstdint>

#include "driver/byte_cursor.h"

namespace kestrix {

// Unsigned LEB128; only the low 32 bits of the number remain (groups past
// the fifth byte are read and dropped). A number cut off by the cursor's end
// fails the cursor.
std::uint32_t read_uleb128(ByteCursor& cursor);

// Signed LEB128, sign-extended from the last group when the shift is below
// 32.
std::int32_t read_sleb128(ByteCursor& cursor);

}  // namespace kestrix
