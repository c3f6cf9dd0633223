// Builds the ".debug_abbrev", ".debug_info" and ".debug_loc" sections of a
// DWARF 2 input one declaration, entry and attribute value per call, and
// wraps them in an ELF file with ElfBuilder (with a ".debug_line" given as
// bytes, e.g. from LineUnitBuilder).
//
//   DwarfBuilder d;
//   d.declare(1, 0x11, true, {{0x03, 0x08}});     // compile unit: name, string
//   d.end_abbrevs();
//   d.begin_unit();
//   d.entry(1).string("a.c");
//   d.end_unit();
//   auto bytes = d.build_elf();
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "support/byte_writer.h"
#include "support/elf_builder.h"

namespace kestrix::testing {

using AttributeSpec = std::pair<std::uint32_t, std::uint32_t>;  // attribute name, form

struct DwarfBuilder {
    ByteWriter abbrev;
    ByteWriter info;
    ByteWriter loc;
    ByteWriter line;  // ".debug_line", written by the test as it stands
    // Sections of DWARF 3 to 5, added to the ELF file when not empty.
    ByteWriter str;          // ".debug_str"
    ByteWriter str_offsets;  // ".debug_str_offsets"
    ByteWriter addr_table;   // ".debug_addr"
    ByteWriter loclists;     // ".debug_loclists"

    // The unit headers begin_unit writes: version 2 to 5 in each one's
    // layout.
    std::uint16_t version = 2;
    // Version 5: the unit type (DW_UT_compile), and the unit id that
    // follows the header of a skeleton or split unit (DW_UT_skeleton,
    // DW_UT_split_compile).
    std::uint8_t unit_type = 0x01;
    std::uint64_t dwo_id = 0;
    // Every number of every section (and of the ELF file) little-endian.
    DwarfBuilder& little_endian();
    bool is_little_endian() const { return info.little_endian; }

    // An abbreviation declaration: code, tag, children flag and the
    // (attribute, form) pairs; the closing 0 0 is added.
    DwarfBuilder& declare(std::uint32_t code, std::uint32_t tag, bool children, const std::vector<AttributeSpec>& specs);
    // The zero byte that ends a unit's declarations.
    DwarfBuilder& end_abbrevs();

    // A unit header (unit_length patched by end_unit); returns the unit's
    // offset in ".debug_info".
    std::size_t begin_unit(std::uint32_t debug_abbrev_offset = 0, std::uint8_t address_size = 4);
    void end_unit();

    // An entry's abbreviation code; returns the entry's offset in
    // ".debug_info" (what DW_FORM_ref_addr values refer to).
    std::size_t entry_offset() const { return info.size(); }
    DwarfBuilder& entry(std::uint32_t code);
    DwarfBuilder& null_entry() { return entry(0); }

    // Attribute values, in the order of the declaration's specifications.
    DwarfBuilder& string(std::string_view text);
    DwarfBuilder& addr(std::uint32_t address, std::size_t size = 4);
    DwarfBuilder& data1(std::uint8_t value);
    DwarfBuilder& data4(std::uint32_t value);
    DwarfBuilder& flag(std::uint8_t value);
    DwarfBuilder& ref(std::uint32_t offset);
    DwarfBuilder& block1(const std::vector<std::uint8_t>& bytes);
    DwarfBuilder& data2(std::uint16_t value);
    DwarfBuilder& udata(std::uint64_t value);
    DwarfBuilder& exprloc(const std::vector<std::uint8_t>& bytes);
    // DW_FORM_strp: the text goes into ".debug_str", its offset here.
    DwarfBuilder& strp(std::string_view text);
    // DW_FORM_strx1: the index of an offset in ".debug_str_offsets" (see
    // add_str_offset).
    DwarfBuilder& strx1(std::uint8_t index);
    // DW_FORM_addrx (ULEB128 index into ".debug_addr").
    DwarfBuilder& addrx(std::uint64_t index);
    // DW_FORM_ref4: an offset from the start of the current unit.
    DwarfBuilder& ref4(std::size_t section_offset);
    std::size_t unit_offset() const { return unit_start; }
    // The text into ".debug_str" and its offset into ".debug_str_offsets";
    // returns the entry's index (str_offsets_base is 8: after the header
    // that begin_str_offsets writes).
    std::uint8_t add_str_offset(std::string_view text);
    void begin_str_offsets();  // the contribution header (length patched by the end)
    // ".debug_addr": the header and the addresses; addr_base is 8.
    void begin_addr_table();
    std::size_t add_address(std::uint32_t address);
    // A DW_FORM_ref_addr value to be filled in later with patch_ref; returns
    // where it stands.
    std::size_t ref_placeholder();
    void patch_ref(std::size_t at, std::size_t target) { info.patch_u32(at, static_cast<std::uint32_t>(target)); }

    // ".debug_loc": a list entry (4-byte begin and end, one length byte, the
    // expression) and the closing entry; loc_offset() is where the next
    // list begins.
    std::size_t loc_offset() const { return loc.size(); }
    DwarfBuilder& loc_entry(std::uint32_t begin, std::uint32_t end, const std::vector<std::uint8_t>& expr);
    DwarfBuilder& loc_end();

    // An ELF file with the sections that have contents (".debug_abbrev" and
    // ".debug_info" always; ".debug_loc" and ".debug_line" when not empty).
    std::vector<std::uint8_t> build_elf(std::uint16_t e_machine = 42) const;
    // The same as an ElfBuilder, for further changes.
    ElfBuilder elf_parts(std::uint16_t e_machine = 42) const;

private:
    std::size_t unit_start = 0;
};

// Location expressions for block1 values.
std::vector<std::uint8_t> op_addr(std::uint32_t address);
std::vector<std::uint8_t> op_plus_uconst(std::uint32_t offset);
std::vector<std::uint8_t> op_fbreg(std::int32_t offset);
std::vector<std::uint8_t> op_breg(unsigned reg, std::int32_t offset);
std::vector<std::uint8_t> op_reg(unsigned reg);

}  // namespace kestrix::testing
