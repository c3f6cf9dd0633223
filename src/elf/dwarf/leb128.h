// LEB128 numbers as DWARF stores them, held in 32 bits (and, for the
// values of DWARF 3 to 5, in 64).
#pragma once

#include <cstdint>

#include "driver/byte_cursor.h"

namespace kestrix::elf {

// Unsigned LEB128 of any length, as read_uleb128 describes.
std::uint32_t read_uleb128_groups(ByteCursor& cursor);

// Unsigned LEB128; only the low 32 bits of the number remain (groups past
// the fifth byte are read and dropped). A number cut off by the cursor's end
// fails the cursor. Codes, attribute names and forms are nearly all one
// byte long: that case is decoded here, inline.
inline std::uint32_t read_uleb128(ByteCursor& cursor) {
    const int small = cursor.small_uleb();
    if (small >= 0) return static_cast<std::uint32_t>(small);
    return read_uleb128_groups(cursor);
}

// Signed LEB128, sign-extended from the last group when the shift is below
// 32.
std::int32_t read_sleb128(ByteCursor& cursor);

// The same held in 64 bits (FormRules::wide_leb128: offsets, addresses and
// constants of DWARF 3 to 5); groups past the tenth byte are read and
// dropped.
std::uint64_t read_uleb128_64(ByteCursor& cursor);
std::int64_t read_sleb128_64(ByteCursor& cursor);

}  // namespace kestrix::elf
