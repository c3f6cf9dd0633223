// Builds ELF32 inputs from readable descriptions: the ELF header, any
// sections with arbitrary contents, the section-name table and the section
// header table. Fields can be overridden to make malformed files.
//
// Layout: the 52-byte ELF header, each section's contents one after another
// (no alignment), the section-name table ".shstrtab", then the section
// headers, 40 bytes apart. Section 0 is the null section; the sections added
// are numbered from 1 in the order added; ".shstrtab" comes last.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrix::testing {

struct ElfSectionSpec {
    std::string name;
    std::vector<std::uint8_t> contents;
    std::uint32_t sh_type = 1;  // SHT_PROGBITS
    std::uint32_t sh_flags = 0;
    std::uint32_t sh_addr = 0;
    // Overrides of the computed fields.
    std::optional<std::uint32_t> sh_name;
    std::optional<std::uint32_t> sh_offset;
    std::optional<std::uint32_t> sh_size;
};

struct ElfBuilder {
    std::uint8_t file_class = 1;     // ELFCLASS32
    std::uint8_t data_encoding = 2;  // ELFDATA2MSB
    // The header and section header fields little-endian (whatever
    // data_encoding says, so that a header can also lie about its order).
    bool little_endian = false;
    std::uint16_t e_type = 2;        // ET_EXEC
    std::uint16_t e_machine = 42;    // SH
    std::uint32_t e_entry = 0;
    std::uint32_t e_flags = 0;
    std::vector<ElfSectionSpec> sections;
    bool with_name_table = true;
    // Overrides of the computed header fields.
    std::optional<std::uint32_t> e_shoff;
    std::optional<std::uint16_t> e_shentsize;
    std::optional<std::uint16_t> e_shnum;
    std::optional<std::uint16_t> e_shstrndx;
    // Extra bytes after each section header (a larger e_shentsize).
    std::size_t section_header_padding = 0;

    // Adds a section and returns it for further settings; its number is its
    // position among the added sections plus 1.
    ElfSectionSpec& add_section(const std::string& name, const std::vector<std::uint8_t>& contents);

    std::vector<std::uint8_t> build() const;
};

}  // namespace kestrix::testing
