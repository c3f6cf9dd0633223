/*
 * Builds DWARF sections in separate ByteWriters: declare and end_abbrevs fill abbrev, begin_unit,
 * entry, the attribute-value methods and end_unit fill info, and other methods fill loc, str,
 * str_offsets and addr_table. The order matters: begin_unit records unit_start, which ref4 and
 * end_unit rely on, and end_unit must come after a unit's last entry to patch its length.
 * little_endian changes only numbers written after it, so it goes first. elf_parts then wraps the
 * non-empty sections in an ElfBuilder.
 */
#include "support/dwarf_builder.h"

#include "elf/dwarf_codes.h"
#include "support/elf_builder.h"

namespace kestrix::testing {

DwarfBuilder& DwarfBuilder::declare(std::uint32_t code, std::uint32_t tag, bool children,
                                    const std::vector<AttributeSpec>& specs) {
    // A declaration is code and tag as ULEB128, a children byte, the pairs, and a closing 0 0.
    abbrev.uleb(code).uleb(tag).u8(children ? 1 : 0);
    for (const AttributeSpec& spec : specs) abbrev.uleb(spec.first).uleb(spec.second);
    abbrev.u8(0).u8(0);
    return *this;
}

DwarfBuilder& DwarfBuilder::end_abbrevs() {
    abbrev.u8(0);
    return *this;
}

std::size_t DwarfBuilder::begin_unit(std::uint32_t debug_abbrev_offset, std::uint8_t address_size) {
    unit_start = info.size();
    // The length goes in as zero and end_unit fills it in. Version 5 puts unit type and address
    // size before the abbreviation offset, and earlier versions put the offset first.
    info.number(0, 4).number(version, 2);
    if (version >= 5) {
        info.u8(unit_type).u8(address_size).number(debug_abbrev_offset, 4);
        if (unit_type == elf::DW_UT_skeleton || unit_type == elf::DW_UT_split_compile) info.number(dwo_id, 8);
    } else {
        info.number(debug_abbrev_offset, 4).u8(address_size);
    }
    return unit_start;
}

void DwarfBuilder::end_unit() {
    // The length leaves out its own four bytes: a unit starting at 0 with info now 20 bytes long
    // gets 16. The str_offsets and addr_table lengths are patched at offset 0, so each covers one
    // table starting at the section start.
    info.patch_u32(unit_start, static_cast<std::uint32_t>(info.size() - unit_start - 4));
    if (str_offsets.size() != 0) str_offsets.patch_u32(0, static_cast<std::uint32_t>(str_offsets.size() - 4));
    if (addr_table.size() != 0) addr_table.patch_u32(0, static_cast<std::uint32_t>(addr_table.size() - 4));
}

DwarfBuilder& DwarfBuilder::little_endian() {
    for (ByteWriter* w : {&abbrev, &info, &loc, &line, &str, &str_offsets, &addr_table, &loclists})
        w->little_endian = true;
    return *this;
}

DwarfBuilder& DwarfBuilder::data2(std::uint16_t value) {
    info.number(value, 2);
    return *this;
}

DwarfBuilder& DwarfBuilder::udata(std::uint64_t value) {
    info.uleb(value);
    return *this;
}

DwarfBuilder& DwarfBuilder::exprloc(const std::vector<std::uint8_t>& bytes) {
    info.uleb(bytes.size()).append(bytes);
    return *this;
}

DwarfBuilder& DwarfBuilder::strp(std::string_view text) {
    // The offset is str's size before the text goes in: "a" at 0, then the next text at 2.
    info.number(str.size(), 4);
    str.cstring(text);
    return *this;
}

DwarfBuilder& DwarfBuilder::strx1(std::uint8_t index) { return data1(index); }

DwarfBuilder& DwarfBuilder::addrx(std::uint64_t index) { return udata(index); }

DwarfBuilder& DwarfBuilder::ref4(std::size_t section_offset) {
    // A ref4 counts from the unit start: an entry at 0x30 in a unit starting at 0x20 gives 0x10.
    info.number(section_offset - unit_start, 4);
    return *this;
}

// Eight header bytes: the length to patch, version 5, then two zero bytes.
void DwarfBuilder::begin_str_offsets() { str_offsets.number(0, 4).number(5, 2).number(0, 2); }

std::uint8_t DwarfBuilder::add_str_offset(std::string_view text) {
    // Indexes count from the end of the eight-byte header, so the first text added gets 0 and the
    // next 1.
    const auto index = static_cast<std::uint8_t>((str_offsets.size() - 8) / 4);
    str_offsets.number(str.size(), 4);
    str.cstring(text);
    return index;
}

// Eight header bytes, matching the four-byte addresses that add_address writes.
void DwarfBuilder::begin_addr_table() { addr_table.number(0, 4).number(5, 2).u8(4).u8(0); }

std::size_t DwarfBuilder::add_address(std::uint32_t address) {
    const std::size_t index = (addr_table.size() - 8) / 4;
    addr_table.number(address, 4);
    return index;
}

DwarfBuilder& DwarfBuilder::entry(std::uint32_t code) {
    info.uleb(code);
    return *this;
}

DwarfBuilder& DwarfBuilder::string(std::string_view text) {
    info.cstring(text);
    return *this;
}

DwarfBuilder& DwarfBuilder::addr(std::uint32_t address, std::size_t size) {
    info.number(address, size);
    return *this;
}

DwarfBuilder& DwarfBuilder::data1(std::uint8_t value) {
    info.u8(value);
    return *this;
}

DwarfBuilder& DwarfBuilder::data4(std::uint32_t value) {
    info.number(value, 4);
    return *this;
}

DwarfBuilder& DwarfBuilder::flag(std::uint8_t value) { return data1(value); }

DwarfBuilder& DwarfBuilder::ref(std::uint32_t offset) { return data4(offset); }

DwarfBuilder& DwarfBuilder::block1(const std::vector<std::uint8_t>& bytes) {
    info.u8(static_cast<std::uint8_t>(bytes.size())).append(bytes);
    return *this;
}

std::size_t DwarfBuilder::ref_placeholder() {
    // The returned offset is where patch_ref later writes an absolute target offset.
    const std::size_t at = info.size();
    info.number(0, 4);
    return at;
}

DwarfBuilder& DwarfBuilder::loc_entry(std::uint32_t begin, std::uint32_t end, const std::vector<std::uint8_t>& expr) {
    loc.number(begin, 4).number(end, 4).u8(static_cast<std::uint8_t>(expr.size())).append(expr);
    return *this;
}

DwarfBuilder& DwarfBuilder::loc_end() {
    // A begin and end both zero close the list.
    loc.number(0, 4).number(0, 4);
    return *this;
}

std::vector<std::uint8_t> DwarfBuilder::build_elf(std::uint16_t e_machine) const {
    return elf_parts(e_machine).build();
}

ElfBuilder DwarfBuilder::elf_parts(std::uint16_t e_machine) const {
    ElfBuilder elf;
    elf.e_machine = e_machine;
    if (info.little_endian) {
        elf.data_encoding = 1;
        elf.little_endian = true;
    }
    // A .text section with fixed contents is always added ahead of the debug sections.
    elf.add_section(".text", {0x00, 0x09, 0x00, 0x0B});
    elf.add_section(".debug_abbrev", abbrev.bytes);
    elf.add_section(".debug_info", info.bytes);
    // The optional sections appear only when something was written to them.
    if (loc.size() != 0) elf.add_section(".debug_loc", loc.bytes);
    if (line.size() != 0) elf.add_section(".debug_line", line.bytes);
    if (str.size() != 0) elf.add_section(".debug_str", str.bytes);
    if (str_offsets.size() != 0) elf.add_section(".debug_str_offsets", str_offsets.bytes);
    if (addr_table.size() != 0) elf.add_section(".debug_addr", addr_table.bytes);
    if (loclists.size() != 0) elf.add_section(".debug_loclists", loclists.bytes);
    return elf;
}

std::vector<std::uint8_t> op_addr(std::uint32_t address) {
    ByteWriter w;
    // The address is written big-endian whatever order the builder uses.
    w.u8(0x03).be32(address);
    return w.bytes;
}

std::vector<std::uint8_t> op_plus_uconst(std::uint32_t offset) {
    ByteWriter w;
    w.u8(0x23).uleb(offset);
    return w.bytes;
}

std::vector<std::uint8_t> op_fbreg(std::int32_t offset) {
    ByteWriter w;
    w.u8(0x91).sleb(offset);
    return w.bytes;
}

std::vector<std::uint8_t> op_breg(unsigned reg, std::int32_t offset) {
    ByteWriter w;
    // The register number is added to the base opcode, so reg 5 gives 0x75, followed by the signed
    // LEB128 offset.
    w.u8(static_cast<std::uint8_t>(0x70 + reg)).sleb(offset);
    return w.bytes;
}

// One byte, base opcode plus register: reg 3 gives 0x53.
std::vector<std::uint8_t> op_reg(unsigned reg) { return {static_cast<std::uint8_t>(0x50 + reg)}; }

}  // namespace kestrix::testing
