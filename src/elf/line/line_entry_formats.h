// The directory and file-name entries of a DWARF 5 line-number program
// header: each table is described by its own list of (content type, form)
// pairs, and its entries are read by that list. Paths may stand in the
// header itself or in ".debug_line_str" or ".debug_str".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/byte_cursor.h"
#include "elf/container/elf_file.h"

namespace kestrix::elf {

// One (DW_LNCT_*, DW_FORM_*) pair of an entry format.
struct line_entry_format {
    std::uint32_t content_type = 0;
    std::uint32_t form = 0;
};

// What one directory or file-name entry says; fields its format lacks stay
// empty or 0.
struct line_entry {
    std::string_view path;
    std::uint64_t directory_index = 0;
    std::uint64_t timestamp = 0;
    std::uint64_t size = 0;
    std::string_view md5;  // the 16 bytes of DW_LNCT_MD5, when present
};

// The string sections that DW_FORM_line_strp and DW_FORM_strp point into,
// from the file's directory, once per pass. An absent section is an empty,
// failed cursor: every offset into it is out of bounds.
struct LineStringSections {
    ByteCursor line_str;
    ByteCursor str;
};
LineStringSections line_string_sections(const ElfFile& file);

// Reads an entry format: a one-byte count of pairs, then that many pairs
// of unsigned LEB128 numbers. False (the cursor failed) when it runs past
// the cursor's end. The count is a byte, so at most 255 pairs are read.
bool read_entry_format(ByteCursor& cursor, std::vector<line_entry_format>& format);

// Reads one entry by `format`. A form that no entry format may hold, or a
// string offset outside its section (or a string there without its end),
// is a stop naming the offset of the field that held it; a field that runs
// past the cursor's end fails the cursor. Returns the stop (none when the
// entry was read).
CursorStop read_line_entry(ByteCursor& cursor, const std::vector<line_entry_format>& format,
                           const LineStringSections& strings, line_entry& entry);

}  // namespace kestrix::elf
