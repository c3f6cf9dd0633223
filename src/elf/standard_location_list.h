// Location lists as the standard defines them (read with "-g"):
// ".debug_loc" up to DWARF 4 (address pairs, a 2-byte expression length,
// base-address selection entries, the (0, 0) end) and ".debug_loclists" of
// DWARF 5 (DW_LLE_* entries). Both give the rows that the default reading
// gives: begin and end, and the code and operand that the entry's
// expression left in the list's record.
#pragma once

#include <cstdint>

#include "driver/byte_cursor.h"
#include "driver/out_stream.h"
#include "elf/elf_state.h"
#include "elf/location_list.h"

namespace kestrix::elf {

// The list at `offset` of the unit being walked (elf.unit): in
// ".debug_loclists" from version 5, else in ".debug_loc". `base` is the
// unit's base address. Rows as read_location_list fills them; nothing is
// traced (the lists are traced by the list pass).
void read_unit_location_list(ElfState& elf, std::uint64_t base, FlocRows* rows, std::uint64_t offset);

// The offset of list `index` of the unit being walked (DW_FORM_loclistx):
// the entry `index` of the offset table at DW_AT_loclists_base, counted
// from that base. Nothing (false) when the table has no such entry.
bool loclist_offset(const ElfState& elf, std::uint64_t index, std::uint64_t& offset);

// The ".debug_loc" list at the cursor, traced into `file` in the default
// reading's shape; the cursor ends after the list. For the list pass.
void trace_standard_loc_list(ElfState& elf, OutStream* file, ByteCursor& cursor);

}  // namespace kestrix::elf
