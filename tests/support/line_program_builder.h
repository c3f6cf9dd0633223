// Builds one ".debug_line" unit from a readable description: the header
// fields, include directories, file entries and a program written one opcode
// per call. Lengths are computed unless overridden. Versions 2 and 3 share
// the layout of DWARF 2; version 4 adds maximum_operations_per_instruction;
// version 5 adds address_size and segment_selector_size and describes its
// directory and file tables by entry formats. Numbers are big-endian unless
// `little_endian` is set (the program's operands are written when the
// opcode is added, so set it first).
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "support/byte_writer.h"

namespace kestrix::testing {

struct LineFileSpec {
    std::string name;
    std::uint32_t directory = 0;
    std::uint32_t time = 0;
    std::uint32_t length = 0;
};

struct LineUnitBuilder {
    std::uint16_t version = 2;
    std::uint8_t minimum_instruction_length = 2;
    std::uint8_t default_is_stmt = 1;
    std::int8_t line_base = -1;
    std::uint8_t line_range = 4;
    std::uint8_t opcode_base = 10;
    static constexpr std::uint8_t dwarf2_opcode_lengths[] = {0, 1, 1, 1, 1, 0, 0, 0, 1};
    std::vector<std::uint8_t> standard_opcode_lengths =
        std::vector<std::uint8_t>(std::begin(dwarf2_opcode_lengths), std::end(dwarf2_opcode_lengths));
    std::vector<std::string> include_directories;
    std::vector<LineFileSpec> files;
    // File entry numbers as unsigned LEB128 instead of single bytes.
    bool leb128_file_fields = false;
    ByteWriter program;
    bool little_endian = false;
    // Version 4 and later.
    std::uint8_t maximum_operations_per_instruction = 1;
    // Version 5: the sizes, the entry formats as (DW_LNCT_*, DW_FORM_*)
    // pairs, and the entries as bytes with their counts. include_directories
    // and files are not written in version 5.
    std::uint8_t address_size = 4;
    std::uint8_t segment_selector_size = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> directory_format, file_format;
    ByteWriter directory_entries, file_entries;
    std::uint64_t directory_count = 0, file_count = 0;
    // Overrides of the computed lengths.
    std::optional<std::uint32_t> total_length;
    std::optional<std::uint32_t> prologue_length;

    LineUnitBuilder& file(const std::string& name, std::uint32_t directory = 0, std::uint32_t time = 0,
                          std::uint32_t length = 0);

    // Standard opcodes.
    LineUnitBuilder& copy();
    LineUnitBuilder& advance_pc(std::uint64_t n);
    LineUnitBuilder& advance_line(std::int64_t n);
    LineUnitBuilder& set_file(std::uint64_t n);
    LineUnitBuilder& set_column(std::uint64_t n);
    LineUnitBuilder& negate_stmt();
    LineUnitBuilder& set_basic_block();
    LineUnitBuilder& const_add_pc();
    LineUnitBuilder& fixed_advance_pc(std::uint16_t n);
    LineUnitBuilder& special(std::uint8_t opcode);
    // Extended opcodes: 0, the length, the sub-opcode and its operands.
    LineUnitBuilder& extended(std::uint8_t sub_opcode, const std::vector<std::uint8_t>& operands);
    LineUnitBuilder& end_sequence();
    LineUnitBuilder& set_address(std::uint64_t address, std::size_t size = 4);
    LineUnitBuilder& define_file(const std::string& name, std::uint32_t directory = 0, std::uint32_t time = 0,
                                 std::uint32_t length = 0);
    LineUnitBuilder& set_discriminator(std::uint64_t n);
    // Any bytes, as they are.
    LineUnitBuilder& raw(const std::vector<std::uint8_t>& bytes);

    std::vector<std::uint8_t> build() const;

    // A number of `size` bytes in the unit's byte order.
    void number(ByteWriter& w, std::uint64_t value, std::size_t size) const;
};

}  // namespace kestrix::testing
