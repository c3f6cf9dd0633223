// Location lists as the standard defines them (LocationLists::standard):
// ".debug_loc" up to DWARF 4 (address pairs, a 2-byte expression length,
// base-address selection entries, the (0, 0) end) and ".debug_loclists" of
// DWARF 5 (DW_LLE_* entries). Both give the rows that the lists of
// one-byte lengths give: begin and end, and the code and operand that the
// entry's expression left in the list's record.
#pragma once

#include <cstdint>

#include "driver/byte_cursor.h"
#include "driver/out_stream.h"
#include "elf/elf_state.h"
#include "elf/location/location_list.h"

namespace kestrix::elf {

// The list at `offset` of `unit`: in ".debug_loclists" from version 5, else
// in ".debug_loc". The unit's low address is the base. Rows as
// read_location_list fills them; nothing is traced (the lists are traced by
// the list pass).
void read_unit_location_list(const ElfState& elf, const UnitEncoding& unit, FlocRows* rows, std::uint64_t offset);

// The offset of list `index` of `unit` (DW_FORM_loclistx): the entry
// `index` of the offset table at DW_AT_loclists_base, counted from that
// base. Nothing (false) when the table has no such entry.
bool loclist_offset(const ElfFile& file, const UnitEncoding& unit, std::uint64_t index, std::uint64_t& offset);

// The ".debug_loc" list at the cursor, read in the encoding of `unit` and
// traced into `file` in the shape of the lists of one-byte lengths; the
// cursor ends after the list. For the list pass.
void trace_standard_loc_list(const ElfState& elf, const UnitEncoding& unit, OutStream* file, ByteCursor& cursor);

}  // namespace kestrix::elf
