/*
 * Serialises an ElfBuilder description into an ELF32 image. add_section only records specs.
 * build() prepends the null section, builds the name table and lays out all contents after a
 * zeroed header. It then appends the section headers and finally writes the ELF header over the
 * reserved bytes, so header fields can use offsets known only at the end.
 */
#include "support/elf_builder.h"

#include "support/byte_writer.h"

namespace kestrix::testing {

// The returned reference points into `sections` and stays valid only until the next add_section,
// which may reallocate the vector.
ElfSectionSpec& ElfBuilder::add_section(const std::string& name, const std::vector<std::uint8_t>& contents) {
    ElfSectionSpec& section = sections.emplace_back();
    section.name = name;
    section.contents = contents;
    return section;
}

std::vector<std::uint8_t> ElfBuilder::build() const {
    constexpr std::size_t header_size = 52;
    constexpr std::size_t section_header_size = 40;

    std::vector<ElfSectionSpec> all(1);  // the null section
    all.insert(all.end(), sections.begin(), sections.end());

    // Names: an empty one at offset 0, then each name once per section.
    ByteWriter names;
    names.u8(0);
    std::vector<std::uint32_t> name_offsets{0};
    // Duplicate names are written again rather than shared. The first added section's name always
    // starts at offset 1, after the leading zero byte.
    for (std::size_t i = 1; i < all.size(); ++i) {
        name_offsets.push_back(static_cast<std::uint32_t>(names.size()));
        names.cstring(all[i].name);
    }
    if (with_name_table) {
        name_offsets.push_back(static_cast<std::uint32_t>(names.size()));
        names.cstring(".shstrtab");
        ElfSectionSpec& table = all.emplace_back();
        table.name = ".shstrtab";
        table.sh_type = 3;  // SHT_STRTAB
        table.contents = names.bytes;
    }

    ByteWriter body;
    body.little_endian = little_endian;
    // These zero bytes reserve the header's place; it is copied over them at the end.
    body.fill(header_size, 0);
    std::vector<std::uint32_t> offsets(all.size(), 0);
    for (std::size_t i = 1; i < all.size(); ++i) {
        offsets[i] = static_cast<std::uint32_t>(body.size());
        body.append(all[i].contents);
    }

    const std::uint32_t shoff = static_cast<std::uint32_t>(body.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const ElfSectionSpec& s = all[i];
        const bool null_section = i == 0;
        // Each computed value is used only where the spec leaves its override empty, so a test can
        // falsify any single field.
        body.number(s.sh_name.value_or(name_offsets[i]), 4);
        body.number(null_section ? 0 : s.sh_type, 4);
        body.number(s.sh_flags, 4);
        body.number(s.sh_addr, 4);
        body.number(s.sh_offset.value_or(offsets[i]), 4);
        body.number(s.sh_size.value_or(static_cast<std::uint32_t>(s.contents.size())), 4);
        body.number(0, 4);  // sh_link
        body.number(0, 4);  // sh_info
        body.number(null_section ? 0 : 1, 4);  // sh_addralign
        body.number(0, 4);  // sh_entsize
        // The padding makes the default e_shentsize 40 plus this amount.
        body.fill(section_header_padding, 0);
    }

    ByteWriter header;
    header.little_endian = little_endian;
    header.u8(0x7F).text("ELF").u8(file_class).u8(data_encoding).u8(1).fill(9, 0);  // e_ident
    header.number(e_type, 2).number(e_machine, 2).number(1, 4).number(e_entry, 4).number(0, 4);  // e_version, e_phoff 0
    header.number(e_shoff.value_or(shoff), 4).number(e_flags, 4);
    header.number(header_size, 2).number(0, 2).number(0, 2);  // e_ehsize, e_phentsize, e_phnum
    header.number(e_shentsize.value_or(static_cast<std::uint16_t>(section_header_size + section_header_padding)), 2);
    header.number(e_shnum.value_or(static_cast<std::uint16_t>(all.size())), 2);
    // With the name table, the index is that of the last section; without it, the index is 0.
    header.number(e_shstrndx.value_or(with_name_table ? static_cast<std::uint16_t>(all.size() - 1) : 0), 2);

    std::copy(header.bytes.begin(), header.bytes.end(), body.bytes.begin());
    return body.bytes;
}

}  // namespace kestrix::testing
