// One DWARF location operation decoded into a small record and a trace text.
#pragma once

#include <cstdint>
#include <string>

#include "driver/byte_cursor.h"
#include "elf/dwarf/dwarf_codes.h"
#include "elf/elf_state.h"
#include "elf/dwarf/unit_encoding.h"

namespace kestrix::elf {

// What an operation leaves behind. The decoder never clears it: fields that
// an operation does not write keep their earlier contents.
//   register operations: opcode, operand1 (register or offset), operand2
//     (DW_OP_bregx's offset, else 0);
//   DW_OP_piece: opcode, operand1 = size, operand2 = 0;
//   DW_OP_deref_size, DW_OP_xderef_size: opcode, low 16 bits of operand1 =
//     size, the rest kept;
//   operations carrying an address or a constant: opcode = the operation's
//     code, operand1 = the low 32 bits of its value, operand2 kept (the
//     packed layout this mirrors let the value overlay opcode and operand1
//     in a host-dependent way; code and value are what a reader of a
//     location-list row can use);
//   all other operations write nothing.
struct location_operation {
    std::uint16_t opcode = 0;
    std::int32_t operand1 = 0;
    std::int32_t operand2 = 0;
};

// Decodes the operation at the cursor, in the encoding of the unit it
// belongs to, into `record` and replaces `text` with its trace text
// (including the register text, when there is one); a null `text` builds
// none. Operands are read through the cursor: missing bytes read as zero
// and fail it.
void decode_location_op(const ElfState& elf, const UnitEncoding& unit, ByteCursor& cursor, location_operation& record,
                        std::string* text);

// The address of a DW_OP_addr record: 16 bits wide when the unit's
// addresses are two bytes, else 32.
std::uint32_t location_address(const UnitEncoding& unit, const location_operation& record);

}  // namespace kestrix::elf
