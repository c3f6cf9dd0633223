// The attribute specifications of an abbreviation declaration, decoded once
// when the declarations are read: the walk then goes over plain pairs
// instead of decoding LEB128 numbers for every entry.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "driver/byte_cursor.h"

namespace kestrix::elf {

// One (attribute name, form) pair as the walk reads it.
struct DeclaredAttribute {
    std::uint32_t name = 0;
    std::uint32_t form = 0;
    // The pair ran into the end of the declarations' bytes: the numbers are
    // what was there. An entry is processed with it but passed over only up
    // to it (see skip_attributes).
    bool cut_off = false;
    // DW_FORM_implicit_const: the value, which the declaration holds
    // (read only where implicit values are, see below).
    std::int64_t implicit_value = 0;
};

// Appends the pairs that begin at `specs` up to, not including, the first
// pair that reads 0 0. A pair cut off by the cursor's end is kept, marked;
// every pair after it reads 0 0. With `implicit_values` (DWARF 5, read as
// the standard defines it) a pair of form DW_FORM_implicit_const is
// followed by its signed LEB128 value.
void decode_attribute_specs(ByteCursor specs, std::vector<DeclaredAttribute>& out, bool implicit_values = false);

}  // namespace kestrix::elf
