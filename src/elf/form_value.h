// DWARF 2 attribute values: reading any form, its trace rendering, and
// passing over a whole entry's attributes.
#pragma once

#include <cstdint>
#include <string>

#include "driver/byte_cursor.h"
#include "elf/elf_state.h"

namespace kestrix {

// One attribute value in the shapes the walk and the trace need.
struct FormValue {
    std::string text;          // rendering for the trace (at most 1023 characters)
    std::uint64_t number = 0;  // integer forms, addresses, references, indirect form code
    std::size_t block_pos = 0;   // block forms: where the block's bytes begin in the input
    std::uint32_t block_len = 0; // block forms: bytes of the block inside the input
    std::uint32_t size = 0;      // value_size: bytes the value occupies (without a length prefix)
};

// Reads the value of `form` at the cursor into `value`, moving past it.
// Unknown forms read nothing and leave `value` unchanged.
void read_form_value(const ElfState& elf, ByteCursor& cursor, std::uint32_t form, FormValue& value);

// Passes over the attribute values of one entry whose specifications (name
// and form pairs, ended by 0 0) begin at `specs`.
void skip_attributes(const ElfState& elf, ByteCursor& cursor, ByteCursor specs);

}  // namespace kestrix
