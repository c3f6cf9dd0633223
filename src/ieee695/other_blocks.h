// Blocks read only to be traced: BB10 (assembler module) with its BB11
// (module section) blocks, and the block types 0x4E and 0x4F, traced as
// BB78 and BB79, whose records are skipped.
#pragma once

#include "driver/byte_cursor.h"
#include "ieee695/ieee_state.h"

namespace kestrix::ieee695 {

// BB10: its header, then BB11 blocks and NN records (variables, written in
// the output pass with the range of the last module block).
void read_asm_block(IeeeState& state, ByteCursor& cursor);
// BB11: its header and its BE with the number that follows it.
void read_section_block(IeeeState& state, ByteCursor& cursor);
// 0x4E: header, then NN, ATN, ASN records and nested 0x4E blocks, dropped.
void skip_bb78_block(IeeeState& state, ByteCursor& cursor);
// 0x4F: header, then NN and ASN records, dropped.
void skip_bb79_block(IeeeState& state, ByteCursor& cursor);

}  // namespace kestrix::ieee695
