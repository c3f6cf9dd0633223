/*
 * Tests the section pass over a 32-bit big-endian ELF image built in memory. It checks which
 * section headers are matched to the four DWARF debugging sections by name prefix, the address
 * size taken from .debug_info, and the header and name tables kept in the file record. It also
 * checks how far the pass and its trace get on damaged headers. Each test builds bytes with
 * ElfBuilder, wraps them in ElfRun (tracing when its second argument is true) and calls
 * read_sections before looking at the file record or the symbol trace. The last test runs every
 * pass through run_elf_passes and checks how describe_pass_end reports each one.
 */
#include "elf/container/elf_sections.h"

#include "elf/convert_elf.h"

#include <gtest/gtest.h>

#include "support/byte_writer.h"
#include "support/elf_builder.h"
#include "support/elf_run.h"

namespace kestrix::elf {
namespace {

using testing::ByteWriter;
using testing::ElfBuilder;
using testing::ElfRun;

// The start of a .debug_info unit header with the given address_size.
std::vector<std::uint8_t> info_header(std::uint8_t address_size) {
    // Writes the start of a DWARF unit header big-endian: a 4-byte unit length of 7, a 2-byte
    // version of 2, a 4-byte abbreviation offset of 0, then the address size at byte 10 (4 + 2 +
    // 4), the byte the section pass reads.
    ByteWriter w;
    w.be32(7).be16(2).be32(0).u8(address_size);
    return w.bytes;
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search restarts one character past each hit, so overlapping hits count too; with "\n" it
    // counts trace lines.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(ReadElfSections, FindsTheFourDebuggingSectionsByName) {
    ElfBuilder b;
    b.add_section(".text", {0x00, 0x09});
    b.add_section(".debug_abbrev", {0});
    b.add_section(".debug_info", info_header(2));
    b.add_section(".debug_line", {});
    b.add_section(".debug_loc", {});
    ElfRun r(b.build());
    EXPECT_TRUE(r.read_sections());
    // Section 0 is the null header, so the five sections added here take indexes 1 to 5 in order,
    // and .shstrtab, added last by the builder, takes index 6, giving e_shnum of 7.
    EXPECT_EQ(r.file.sections[DebugSection::abbrev].index, 2);
    EXPECT_EQ(r.file.sections[DebugSection::info].index, 3);
    EXPECT_EQ(r.file.sections[DebugSection::line].index, 4);
    EXPECT_EQ(r.file.sections[DebugSection::loc].index, 5);
    // The address size comes from byte 10 of .debug_info, here 2 rather than the default of 4.
    EXPECT_EQ(r.file.address_size, 2u);
    EXPECT_EQ(r.file.header.e_machine, 42u);
    EXPECT_EQ(r.file.header.e_shnum, 7u);
    ASSERT_EQ(r.file.section_name_table.size(), 7u);
    // section_name_table holds one name per header, and the null header's name is empty.
    EXPECT_EQ(r.file.section_name_table[0], "");
    EXPECT_EQ(r.file.section_name_table[6], ".shstrtab");
    EXPECT_EQ(r.file.section_table[1].sh_size, 2u);
    EXPECT_EQ(r.file.section_table[1].sh_offset, 52u);
    EXPECT_EQ(r.symbol_text(), "");  // no trace without -d
}

TEST(ReadElfSections, NamesMatchByPrefixAndALaterMatchWins) {
    ElfBuilder b;
    b.add_section(".debug_info", info_header(2));
    b.add_section(".debug_lin", {});        // too short: no match
    b.add_section(".debug_line.sh", {});    // begins with ".debug_line"
    b.add_section(".debug_info_more", info_header(4));
    b.add_section(".DEBUG_LOC", {});        // case counts
    ElfRun r(b.build());
    EXPECT_TRUE(r.read_sections());
    // Both .debug_info (index 1) and .debug_info_more (index 4) match; the later one wins, and the
    // address size is read from its header, giving 4 instead of 2.
    EXPECT_EQ(r.file.sections[DebugSection::info].index, 4);
    EXPECT_EQ(r.file.address_size, 4u);
    EXPECT_EQ(r.file.sections[DebugSection::line].index, 3);
    // Index 0 means not found: matching is an exact, case-sensitive byte prefix, so ".debug_lin"
    // is too short and ".DEBUG_LOC" differs.
    EXPECT_EQ(r.file.sections[DebugSection::loc].index, 0);
    EXPECT_EQ(r.file.sections[DebugSection::abbrev].index, 0);
}

TEST(ReadElfSections, WithoutDebugInfoTheAddressSizeStaysFour) {
    ElfBuilder b;
    b.add_section(".debug_line", {});
    ElfRun r(b.build());
    EXPECT_TRUE(r.read_sections());
    EXPECT_EQ(r.file.sections[DebugSection::info].index, 0);
    // With no .debug_info the address size keeps its default of 4.
    EXPECT_EQ(r.file.address_size, 4u);
}

TEST(ReadElfSections, OnlyThirtyTwoBitBigEndianFilesAreReadPastTheHeader) {
    struct Case {
        std::uint8_t file_class, data_encoding;
    } cases[] = {{2, 2}, {1, 1}, {0, 2}, {1, 0}};
    for (const Case& c : cases) {
        ElfBuilder b;
        b.file_class = c.file_class;
        b.data_encoding = c.data_encoding;
        b.add_section(".debug_line", {});
        ElfRun r(b.build(), true);
        EXPECT_FALSE(r.read_sections());
        EXPECT_EQ(r.file.sections[DebugSection::line].index, 0);
        EXPECT_TRUE(r.file.section_table.empty());
        // The header is traced in any case, and nothing after it.
        EXPECT_EQ(count_of(r.symbol_text(), "\n"), 15u);
        EXPECT_TRUE(r.symbol_text().ends_with("\n/e_shstrndx         0x0002 \n"));
    }
}

TEST(ReadElfSections, SectionHeadersLieEShentsizeBytesApart) {
    ElfBuilder b;
    // Elf32_Shdr is 40 bytes, so 24 bytes of padding make e_shentsize 64; the pass must step by
    // that amount, not 40, to find .debug_line at index 1.
    b.section_header_padding = 24;
    b.add_section(".debug_line", {});
    ElfRun r(b.build());
    EXPECT_TRUE(r.read_sections());
    EXPECT_EQ(r.file.header.e_shentsize, 64u);
    EXPECT_EQ(r.file.sections[DebugSection::line].index, 1);
}

TEST(ReadElfSections, NoSectionsAreLookedAtPastTheLimitOrWithNone) {
    // 1025 is one over the 1024-section limit and 0 means no headers; in both cases no section
    // header is traced, so "Section" never appears.
    for (std::uint16_t shnum : {std::uint16_t{1025}, std::uint16_t{0}}) {
        ElfBuilder b;
        b.add_section(".debug_line", {});
        b.e_shnum = shnum;
        ElfRun r(b.build(), true);
        r.read_sections();
        EXPECT_EQ(r.file.sections[DebugSection::line].index, 0) << shnum;
        EXPECT_EQ(r.symbol_text().find("Section"), r.symbol_text().npos) << shnum;
    }
}

TEST(ReadElfSections, ANameSectionThatNamesNoSectionGivesEmptyNames) {
    for (std::uint16_t index : {std::uint16_t{0}, std::uint16_t{3}, std::uint16_t{999}}) {
        ElfBuilder b;
        b.add_section(".debug_line", {});
        b.e_shstrndx = index;  // sections 0 to 2 exist; 0 stands for none
        ElfRun r(b.build(), true);
        EXPECT_TRUE(r.read_sections()) << index;
        EXPECT_EQ(r.file.sections[DebugSection::line].index, 0) << index;
        // The read still succeeds with every name empty, so .debug_line is not matched, yet header
        // 1 is still traced under an empty name.
        EXPECT_NE(r.symbol_text().find("/Section Name [  1]\n"), r.symbol_text().npos) << index;
    }
}

// Bad headers and names stop the pass where they are met: sections found
// before stay found, nothing after is looked at.
TEST(ReadElfSections, HeadersAndNamesOutsideTheInputStopThePass) {
    {
        ElfBuilder b;  // two more headers claimed than the input holds
        b.add_section(".debug_line", {});
        // Only three headers exist (null, .debug_line, .shstrtab); those read before the overrun
        // are kept, and the pass fails before .debug_line is matched.
        b.e_shnum = 5;
        ElfRun r(b.build());
        EXPECT_FALSE(r.read_sections());
        EXPECT_EQ(r.file.section_table.size(), 3u);
        EXPECT_EQ(r.file.sections[DebugSection::line].index, 0);
    }
    {
        ElfBuilder b;  // section headers beyond the end
        b.add_section(".debug_line", {});
        // An offset this close to the 32-bit limit puts the headers past the end of the input, so
        // none are read.
        b.e_shoff = 0xFFFFFFF0;
        ElfRun r(b.build());
        EXPECT_FALSE(r.read_sections());
        EXPECT_TRUE(r.file.section_table.empty());
    }
    {
        ElfBuilder b;  // a name beyond the name section
        b.add_section(".debug_line", {});
        b.add_section(".debug_loc", {}).sh_name = 200;
        ElfRun r(b.build());
        // The bad name makes the pass fail, and .debug_line, section 1, is not recorded either.
        EXPECT_FALSE(r.read_sections());
        EXPECT_EQ(r.file.sections[DebugSection::line].index, 0);
    }
    {
        ElfBuilder b;  // a name section that runs past the input
        b.add_section(".debug_line", {});
        // Index 1 makes .debug_line, the first section added, also the name section, and its
        // claimed size of 0x10000 runs past the input.
        b.e_shstrndx = 1;
        b.sections[0].sh_size = 0x10000;
        ElfRun r(b.build());
        EXPECT_FALSE(r.read_sections());
        EXPECT_EQ(r.file.sections[DebugSection::line].index, 0);
    }
    {
        ElfBuilder b;  // a name that runs to the end of its section
        b.add_section(".debug_line", {});
        b.e_shstrndx = 1;
        // These bytes end before the terminating zero of a name they hold.
        b.sections[0].contents = {0, '.', 'd'};
        ElfRun r(b.build());
        EXPECT_FALSE(r.read_sections());
    }
    {
        // ".debug_info" too short to hold byte 10: found, address_size
        // unchanged, and the sections after it are still found.
        ElfBuilder b;
        b.add_section(".debug_abbrev", {0});
        // Six bytes give the unit length 7 and the version 2, but no byte 10 for the address size.
        b.add_section(".debug_info", {0, 0, 0, 7, 0, 2});
        b.add_section(".debug_line", {});
        ElfRun r(b.build());
        EXPECT_TRUE(r.read_sections());
        EXPECT_EQ(r.file.sections[DebugSection::abbrev].index, 1);
        EXPECT_EQ(r.file.sections[DebugSection::info].index, 2);
        EXPECT_EQ(r.file.sections[DebugSection::line].index, 3);
        EXPECT_EQ(r.file.address_size, 4u);
    }
}

TEST(ReadElfSections, AHeaderCutShortIsTracedAsFarAsItGoes) {
    ElfBuilder b;
    std::vector<std::uint8_t> bytes = b.build();
    // The 20 bytes are the 16-byte e_ident followed by the 2-byte e_type and the 2-byte e_machine.
    bytes.resize(20);  // e_ident, e_type and e_machine only
    ElfRun r(bytes, true);
    EXPECT_FALSE(r.read_sections());
    EXPECT_EQ(r.symbol_text(),
              "/<<<<<<<<<< ELF Header >>>>>>>>>>\n"
              "/e_ident            0x7F 0x45 0x4C 0x46 0x01 0x02 0x01 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 \n"
              "/e_type             0x0002 \n"
              "/e_machine          0x002A \n");
    // The trace is written to the console as well, so both texts match.
    EXPECT_EQ(r.console.text, r.symbol_text());
}

// Every pass says how it ended: the header pass where it stopped, the
// later passes "absent" when their section is missing.
TEST(RunElfPasses, EachPassSaysHowItEnded) {
    struct Case {
        const char* what;
        std::uint32_t e_shnum;  // 0: as built
        std::uint32_t e_shoff;  // 0: as built
        std::uint8_t data_encoding;
        std::string sections, debug_loc, debug_info, debug_line;
    } cases[] = {
        {"only .debug_line", 0, 0, 2, "done", "absent", "absent", "done"},
        {"little-endian", 0, 0, 1, "stopped at 0x5: value rejected", "absent", "absent", "absent"},
        {"more than 1024 sections", 1025, 0, 2, "stopped at 0x30: bound reached", "absent", "absent", "absent"},
        // The input is 0xC3 bytes long.
        {"headers beyond the input", 0, 0xFFFFFFF0, 2, "stopped at 0xC3: past the end", "absent", "absent", "absent"},
    };
    // 0x5 is the e_ident byte holding the data encoding, and 0x30 is the offset of e_shnum in the
    // ELF32 header. When the header pass stops, .debug_line is reported absent as well, since no
    // section was found.
    for (const Case& c : cases) {
        ElfBuilder b;
        b.add_section(".debug_line", {});
        // A case value of 0 keeps the builder's own e_shnum or e_shoff; e_shnum is narrowed to the
        // 16-bit header field.
        if (c.e_shnum != 0) b.e_shnum = static_cast<std::uint16_t>(c.e_shnum);
        if (c.e_shoff != 0) b.e_shoff = c.e_shoff;
        std::vector<std::uint8_t> bytes = b.build();
        // The encoding byte is written into the built bytes directly, after the builder has laid
        // out the file.
        bytes[5] = c.data_encoding;
        ElfRun r(bytes);
        // run_elf_passes reports separately how each of the four passes ended.
        const ElfPassEnds ends = run_elf_passes(r.context, r.rules, r.file);
        EXPECT_EQ(describe_pass_end(ends.sections), c.sections) << c.what;
        EXPECT_EQ(describe_pass_end(ends.debug_loc), c.debug_loc) << c.what;
        EXPECT_EQ(describe_pass_end(ends.debug_info), c.debug_info) << c.what;
        EXPECT_EQ(describe_pass_end(ends.debug_line), c.debug_line) << c.what;
    }
}

}  // namespace
}  // namespace kestrix::elf
