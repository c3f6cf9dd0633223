// Location lists of ".debug_loc" with one-byte expression lengths
// (LocationLists::one_byte_lengths): entries of begin and end (address_size
// bytes each), a one-byte expression length and the expression, ended by an
// entry whose begin and end are both 0.
#pragma once

#include <array>
#include <cstdint>

#include "driver/byte_cursor.h"
#include "driver/out_stream.h"
#include "elf/elf_state.h"
#include "elf/dwarf/unit_encoding.h"
#include "output/struct_table.h"

namespace kestrix::elf {

// The floc rows of a struct symbol table entry: [column][row] with the
// columns begin, end, location code, operand.
using FlocRows = std::array<std::array<std::uint32_t, floc_rows>, 4>;

// Reads the list at the cursor in the encoding of `unit`, tracing each entry
// into `file` (with the entry's offset from the start of ".debug_loc"), and
// fills the first 48
// rows of `rows` (null: none) with begin and end plus `base`, and the code
// and operand that the entry's expression left in the list's record. The
// cursor ends after the closing entry; a list without one ends where the
// cursor's window does (the end of ".debug_loc").
//
// When `need_end` is false and tracing is off, reading stops once the rows
// are full: nothing after them could change the output.
void read_location_list(const ElfState& elf, const UnitEncoding& unit, OutStream* file, std::uint32_t base,
                        FlocRows* rows, ByteCursor& cursor, bool need_end);

// ".debug_loc" is there to be read: found, beginning inside the input, and
// not at offset 0, where it would overlay the ELF header.
bool debug_loc_present(const ElfFile& file);

// A cursor at `offset` bytes into ".debug_loc", bounded by the end of the
// section: a list that has no closing entry before it ends there, and no
// bytes after the section are taken for list entries. Without ".debug_loc"
// the cursor is failed and empty.
ByteCursor location_list_cursor(const ElfFile& file, std::uint32_t offset);

}  // namespace kestrix::elf
