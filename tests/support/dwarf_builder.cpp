#include "support/dwarf_builder.h"

#include "support/elf_builder.h"

namespace kestrix::testing {

DwarfBuilder& DwarfBuilder::declare(std::uint32_t code, std::uint32_t tag, bool children,
                                    const std::vector<AttributeSpec>& specs) {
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
    info.be32(0).be16(2).be32(debug_abbrev_offset).u8(address_size);
    return unit_start;
}

void DwarfBuilder::end_unit() {
    info.patch_be32(unit_start, static_cast<std::uint32_t>(info.size() - unit_start - 4));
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
    info.be(address, size);
    return *this;
}

DwarfBuilder& DwarfBuilder::data1(std::uint8_t value) {
    info.u8(value);
    return *this;
}

DwarfBuilder& DwarfBuilder::data4(std::uint32_t value) {
    info.be32(value);
    return *this;
}

DwarfBuilder& DwarfBuilder::flag(std::uint8_t value) { return data1(value); }

DwarfBuilder& DwarfBuilder::ref(std::uint32_t offset) { return data4(offset); }

DwarfBuilder& DwarfBuilder::block1(const std::vector<std::uint8_t>& bytes) {
    info.u8(static_cast<std::uint8_t>(bytes.size())).append(bytes);
    return *this;
}

std::size_t DwarfBuilder::ref_placeholder() {
    const std::size_t at = info.size();
    info.be32(0);
    return at;
}

DwarfBuilder& DwarfBuilder::loc_entry(std::uint32_t begin, std::uint32_t end, const std::vector<std::uint8_t>& expr) {
    loc.be32(begin).be32(end).u8(static_cast<std::uint8_t>(expr.size())).append(expr);
    return *this;
}

DwarfBuilder& DwarfBuilder::loc_end() {
    loc.be32(0).be32(0);
    return *this;
}

std::vector<std::uint8_t> DwarfBuilder::build_elf(std::uint16_t e_machine) const {
    ElfBuilder elf;
    elf.e_machine = e_machine;
    elf.add_section(".text", {0x00, 0x09, 0x00, 0x0B});
    elf.add_section(".debug_abbrev", abbrev.bytes);
    elf.add_section(".debug_info", info.bytes);
    if (loc.size() != 0) elf.add_section(".debug_loc", loc.bytes);
    if (line.size() != 0) elf.add_section(".debug_line", line.bytes);
    return elf.build();
}

std::vector<std::uint8_t> op_addr(std::uint32_t address) {
    ByteWriter w;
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
    w.u8(static_cast<std::uint8_t>(0x70 + reg)).sleb(offset);
    return w.bytes;
}

std::vector<std::uint8_t> op_reg(unsigned reg) { return {static_cast<std::uint8_t>(0x50 + reg)}; }

}  // namespace kestrix::testing
