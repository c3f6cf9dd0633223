// The header of a line-number program unit in ".debug_line": its fixed
// fields, include directories and file table, read and traced into the line
// file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/byte_cursor.h"
#include "elf/elf_state.h"
#include "elf/line/line_entry_formats.h"

namespace kestrix::elf {

// File entries kept per unit, and the characters kept of a file name.
constexpr std::size_t max_line_files = 1024;
constexpr std::size_t max_file_name = 1023;

// The header fields the program run uses, read anew for every unit.
struct line_unit_header {
    std::uint32_t total_length = 0;
    std::uint16_t version = 0;
    std::uint32_t prologue_length = 0;
    std::uint8_t minimum_instruction_length = 0;
    std::uint8_t line_range = 0;
    std::uint8_t opcode_base = 0;
    // Declared operand counts of the standard opcodes 1 to opcode_base - 1.
    std::array<std::uint8_t, 256> standard_opcode_lengths{};

    // Used only where the header is read in its version's layout
    // (LineUnits::by_version).
    std::uint8_t default_is_stmt = 0;
    std::int8_t line_base = 0;
    // Version 4 and later; 1 before (and in place of a stated 0).
    std::uint8_t maximum_operations_per_instruction = 1;
    // Version 5 and later; 0 before: DW_LNE_set_address then takes its
    // operand's own length.
    std::uint8_t address_size = 0;
    std::uint8_t segment_selector_size = 0;
    // The file number of file slot 0: 1 up to version 4, 0 from version 5,
    // whose file 0 is the primary source file.
    std::uint32_t first_file_number = 1;
};

// Line-number program versions read as DWARF defines them.
constexpr std::uint16_t first_line_version = 2;
constexpr std::uint16_t last_line_version = 5;

// From the start of a unit to the end of its header_length field: version 5
// puts address_size and segment_selector_size before it.
constexpr std::size_t header_length_end(std::uint16_t version) { return version >= 5 ? 12 : 10; }

// The file names of the unit being read: slot k holds file number k + 1.
struct LineFileTable {
    std::vector<std::string> names;
};

// The name of file slot `slot` of the current unit. A slot that the unit did
// not fill (a file number of 0 or beyond the unit's file entries, or a unit
// without file entries) names no file: the name is empty.
std::string_view line_file_name(const LineFileTable& files, std::uint32_t slot);

// Adds a name to the next slot, cut to 1023 characters; nothing once the
// table holds 1024 names.
void add_line_file(LineFileTable& files, std::string_view name);

// The three numbers that follow a file entry's name.
struct file_entry_fields {
    std::uint32_t directory = 0;
    std::uint32_t time = 0;
    std::uint32_t length = 0;
};

// Reads one file entry: a zero-terminated name, then the directory index,
// modification time and file length, as single bytes or, with
// `leb128_fields`, as unsigned LEB128 numbers. False (cursor failed) when the
// entry runs past the cursor's end.
bool read_file_entry(ByteCursor& cursor, std::string_view& name, file_entry_fields& fields, bool leb128_fields);

// Traces and reads the header of the unit that begins at `unit` (its
// unit_length field; the cursor ends with the section, not the unit): the
// fixed fields, the first include directory, and the file table into
// `files`. Units with an opcode_base of 10
// have nine standard_opcode_lengths and single-byte file entry numbers; other
// units are read at the standard DWARF layout, with opcode_base - 1 lengths
// and LEB128 file entry numbers. Stopped (where and why) when a field, name or table runs past
// the cursor's end: the pass stops there.
PassEnd read_line_header(const ElfState& elf, ByteCursor unit, line_unit_header& header, LineFileTable& files);

// The same in its version's layout (LineUnits::by_version), for a 32-bit
// DWARF unit of versions
// 2 to 5 that begins at `unit`, whose window ends with the unit: every field
// in the file's byte order and used, the file entries' numbers as LEB128,
// and for version 5 the address and segment selector sizes and the entry
// formats of the directory and file-name tables. All values are traced as
// decoded.
PassEnd read_standard_line_header(const ElfState& elf, ByteCursor unit, const LineStringSections& strings,
                                  line_unit_header& header, LineFileTable& files);

}  // namespace kestrix::elf
