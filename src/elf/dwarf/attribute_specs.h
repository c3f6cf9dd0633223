// The attribute specifications of an abbreviation declaration, decoded once
// when the declarations are read: the walk then goes over plain pairs, each
// with its form's layout in the reading's view of the form table, instead
// of decoding LEB128 numbers and looking up forms for every entry.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "driver/byte_cursor.h"
#include "elf/dwarf/form_table.h"
#include "elf/reading_rules.h"

namespace kestrix::elf {

// One (attribute name, form) pair as the walk reads it.
struct DeclaredAttribute {
    std::uint32_t name = 0;
    std::uint32_t form = 0;
    // The pair ran into the end of the declarations' bytes: the numbers are
    // what was there. An entry is processed with it but passed over only up
    // to it (see skip_attributes).
    bool cut_off = false;
    // `form` is a block form of the table by its exact code (is_block_form).
    bool block_form = false;
    // How the reading reads `form` (form_layout).
    FormLayout layout;
    // DW_FORM_implicit_const: the value, which the declaration holds.
    std::int64_t implicit_value = 0;
};
// Kept for every declaration of the tables a walk holds: no bigger than
// the pair and the value need.
static_assert(sizeof(DeclaredAttribute) <= 24);

// Appends the pairs that begin at `specs` up to, not including, the first
// pair that reads 0 0. A pair cut off by the cursor's end is kept, marked;
// every pair after it reads 0 0. A pair whose form takes its value from the
// declaration (FormSize::implicit in the reading's view) is followed by
// that value, a signed LEB128 number.
void decode_attribute_specs(ByteCursor specs, std::vector<DeclaredAttribute>& out, const FormRules& forms = {});

}  // namespace kestrix::elf
