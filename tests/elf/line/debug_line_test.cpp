#include "elf/line/debug_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "elf/dwarf/dwarf_codes.h"
#include "elf/container/elf_sections.h"
#include "support/elf_builder.h"
#include "support/elf_run.h"
#include "support/line_program_builder.h"

namespace kestrix::elf {
namespace {

using testing::ByteWriter;
using testing::ElfBuilder;
using testing::ElfRun;
using testing::ElfSectionSpec;
using testing::LineUnitBuilder;

std::vector<std::uint8_t> section_of(const std::vector<LineUnitBuilder>& units) {
    ByteWriter w;
    for (const LineUnitBuilder& u : units) w.append(u.build());
    return w.bytes;
}

// Runs the section-header pass and the line pass over an ELF file whose
// ".debug_line" holds `line_section`; an `address_size` of 0 or more adds a
// ".debug_info" whose first unit header gives it.
std::unique_ptr<ElfRun> run_lines(const std::vector<std::uint8_t>& line_section, bool tracing = false,
                                  int address_size = -1, PassEnd* ended = nullptr) {
    ElfBuilder b;
    if (address_size >= 0) {
        ByteWriter info;
        info.be32(7).be16(2).be32(0).u8(static_cast<std::uint8_t>(address_size));
        b.add_section(".debug_info", info.bytes);
    }
    b.add_section(".debug_line", line_section);
    auto r = std::make_unique<ElfRun>(b.build(), tracing);
    EXPECT_TRUE(r->read_sections());
    const PassEnd end = read_debug_line(r->elf);
    if (ended) *ended = end;
    return r;
}

constexpr char header[] = "";  // the in-memory line file starts empty

TEST(ReadDebugLine, RowsComeOutByLineWithTheLastAddress) {
    LineUnitBuilder u;
    u.file("main.c").set_address(0x100).advance_line(11).copy();  // line 12
    u.fixed_advance_pc(4).advance_line(-2).copy();                  // line 10
    u.fixed_advance_pc(4).advance_line(2).copy();                   // line 12
    u.end_sequence();
    auto r = run_lines(section_of({u}));
    EXPECT_EQ(r->line_text(), std::string(header) + "+****  main.c\n+0x00000104    10\n+0x00000108    12\n");
    EXPECT_EQ(r->run.line_count, 2u);
}

TEST(ReadDebugLine, SpecialOpcodesUseMinusOneAndTwoWhateverTheHeaderSays) {
    LineUnitBuilder u;
    u.minimum_instruction_length = 4;
    u.line_base = -5;
    u.line_range = 4;
    u.file("a.c").set_address(0x1000);
    u.special(10 + 15);  // adjusted 15: line + (15 % 4 - 1) = 2, address + (15 / 4) * 2 = 6
    u.special(10);       // adjusted 0: line - 1, address + 0
    u.end_sequence();
    auto r = run_lines(section_of({u}));
    EXPECT_EQ(r->line_text(), "+****  a.c\n+0x00001006     2\n+0x00001006     3\n");
}

TEST(ReadDebugLine, AdvancePcIsScaledAndFixedAdvancePcIsNot) {
    LineUnitBuilder u;
    u.minimum_instruction_length = 4;
    u.file("a.c").advance_pc(3).copy().advance_line(1).fixed_advance_pc(3).copy().end_sequence();
    auto r = run_lines(section_of({u}));
    EXPECT_EQ(r->line_text(), "+****  a.c\n+0x0000000C     1\n+0x0000000F     2\n");
}

TEST(ReadDebugLine, ConstAddPcAdvancesAsSpecialOpcode255) {
    LineUnitBuilder u;  // opcode_base 10, line_range 4: (245 / 4) * 2 = 122
    u.file("a.c").const_add_pc().copy().end_sequence();
    auto r = run_lines(section_of({u}));
    EXPECT_EQ(r->line_text(), "+****  a.c\n+0x0000007A     1\n");
}

TEST(ReadDebugLine, FilesAndSequences) {
    LineUnitBuilder u;
    u.file("a.c").file("b.h");
    u.set_file(1).set_address(0x200).advance_line(4).copy();  // a.c line 5
    u.set_file(2);                                 // flushes a.c's rows first
    u.advance_line(2).copy();                      // b.h line 7
    u.set_file(1).advance_line(-1).copy();         // a.c line 6
    u.end_sequence();
    u.advance_line(1).copy().end_sequence();       // new sequence: line 2 at the same address
    auto r = run_lines(section_of({u}));
    EXPECT_EQ(r->line_text(),
              "+****  a.c\n"
              "+0x00000200     5\n"
              "+****  b.h\n"
              "+0x00000200     7\n"
              "+****  a.c\n"
              "+0x00000200     6\n"
              "+0x00000200     2\n");
}

TEST(ReadDebugLine, RowsBeforeTheFirstFileLineGoUnderTheNewFile) {
    LineUnitBuilder u;
    u.file("a.c").file("b.c").advance_line(2).copy().set_file(2).advance_line(1).copy().end_sequence();
    auto r = run_lines(section_of({u}));
    EXPECT_EQ(r->line_text(), "+****  b.c\n+0x00000000     3\n+0x00000000     4\n");
}

TEST(ReadDebugLine, FileNumbersWithoutAnEntryNameNoFile) {
    LineUnitBuilder u;
    u.file("a.c").set_file(0).copy().set_file(7).advance_line(1).copy().end_sequence();
    auto r = run_lines(section_of({u}));
    EXPECT_EQ(r->line_text(), "+****  \n+0x00000000     1\n+****  \n+0x00000000     2\n");

    LineUnitBuilder no_files;  // an empty program of a unit without file entries
    auto empty = run_lines(section_of({no_files}));
    EXPECT_EQ(empty->line_text(), "+****  \n");
}

TEST(ReadDebugLine, FileNamesDoNotCarryOverFromAnEarlierUnit) {
    LineUnitBuilder first, second;
    first.file("a.c").file("b.c");
    second.file("c.c").set_file(2).copy().end_sequence();
    auto r = run_lines(section_of({first, second}));
    EXPECT_EQ(r->line_text(), "+****  a.c\n+****  \n+0x00000000     1\n");
}

TEST(ReadDebugLine, DefineFileAddsAFileToTheUnit) {
    LineUnitBuilder u;
    u.file("a.c").define_file("extra.h", 0, 0, 0).set_file(2).copy().end_sequence();
    auto r = run_lines(section_of({u}));
    EXPECT_EQ(r->line_text(), "+****  extra.h\n+0x00000000     1\n");
}

TEST(ReadDebugLine, RowsWithoutAnEndOfSequenceAreNeverWritten) {
    LineUnitBuilder first, second;
    first.file("a.c").copy().end_sequence().advance_line(5).copy();  // line 6 left pending
    second.file("b.c").advance_line(1).copy().end_sequence();
    auto r = run_lines(section_of({first, second}));
    EXPECT_EQ(r->line_text(), "+****  a.c\n+0x00000000     1\n+****  b.c\n+0x00000000     2\n");
    EXPECT_EQ(r->run.line_count, 2u);
}

TEST(ReadDebugLine, SetAddressFollowsTheAddressSize) {
    struct Case {
        std::uint8_t address_size;
        std::vector<std::uint8_t> operand;
        const char* record;
    } cases[] = {
        {2, {0x12, 0x34}, "+0x56781234     1\n"},  // the high half stays
        {1, {0xAB}, "+0x567800AB     1\n"},
        {4, {0x12, 0x34, 0x56, 0x78}, "+0x12345678     1\n"},
        {3, {0x12, 0x34, 0x56}, "+0x56123456     1\n"},
        {8, {0, 0, 0, 1, 0xCA, 0xFE, 0xBA, 0xBE}, "+0xCAFEBABE     1\n"},  // the last four bytes
        {0, {0x12, 0x34, 0x56, 0x78}, "+0x56780000     1\n"},        // no address: the register stays
        {4, {0x12, 0x34}, "+0x56780000     1\n"},  // shorter than an address: the register stays
    };
    for (const Case& c : cases) {
        LineUnitBuilder u;
        u.file("a.c").advance_pc(0x2B3C0000);  // x 2: 0x56780000
        u.extended(2, c.operand).copy().end_sequence();
        auto r = run_lines(section_of({u}), false, c.address_size);
        EXPECT_EQ(r->line_text(), std::string("+****  a.c\n") + c.record) << int(c.address_size);
    }
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Units with another opcode_base are read at the standard layout: as many
// standard_opcode_lengths as opcode_base - 1, LEB128 numbers in the file
// entries, and the opcodes from opcode_base up special.
TEST(ReadDebugLine, AnOpcodeBaseAboveTenDeclaresMoreStandardOpcodes) {
    LineUnitBuilder u;
    u.opcode_base = 13;
    u.standard_opcode_lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
    u.leb128_file_fields = true;
    u.file("a.c", 1, 300, 70000).set_address(0x100);
    u.raw({10});              // declared with no operand
    u.raw({12, 0x80, 0x01});  // declared with one operand
    u.special(13 + 9);        // adjusted 9: line + 0, address + 4
    u.end_sequence();
    PassEnd ended;
    auto r = run_lines(section_of({u}), true, -1, &ended);
    EXPECT_EQ(describe_pass_end(ended), "done");
    const std::string& text = r->line_text();
    EXPECT_NE(text.find("/opcode             0x00 0x01 0x01 0x01 0x01 0x00 0x00 0x00 0x01 0x00 0x00 0x01 \n"),
              text.npos);
    EXPECT_NE(text.find("/----- FileName[a.c] Index[1] Time[300] Length[70000] -----\n"), text.npos);
    EXPECT_NE(text.find("/ DW_standard(0x0A)         \n"), text.npos);
    EXPECT_NE(text.find("/ DW_standard(0x0C)         op(0x80) \n"), text.npos);
    EXPECT_NE(text.find("/ DW_special(0x16)          dl(0) line(1) da(0x4) adr(0x104) \n"), text.npos);
    EXPECT_TRUE(text.ends_with("+****  a.c\n+0x00000104     1\n"
                               "/ DW_LNS_extended(0x00)     length(0x1) DW_end_sequence(0x01) \n"));
}

TEST(ReadDebugLine, AnOpcodeBaseBelowTenMakesTheHigherOpcodesSpecial) {
    LineUnitBuilder u;
    u.opcode_base = 4;
    u.standard_opcode_lengths = {0, 1, 1};
    u.file("a.c");
    u.raw({9, 9});  // adjusted 5: line + 0, address + 2, twice
    u.raw({4});     // adjusted 0: line 0, dropped
    u.end_sequence();
    auto r = run_lines(section_of({u}));
    EXPECT_EQ(r->line_text(), "+****  a.c\n+0x00000004     1\n");
}

TEST(ReadDebugLine, ALineRangeOfZeroAdvancesNothing) {
    LineUnitBuilder u;
    u.line_range = 0;
    u.file("a.c").set_address(0x40).special(20).advance_line(1).special(200).end_sequence();
    auto r = run_lines(section_of({u}));
    EXPECT_EQ(r->line_text(), "+****  a.c\n+0x00000040     1\n+0x00000040     2\n");
}

TEST(ReadDebugLine, ExtendedOpcodesOfLengthZeroOrUnknownKindArePassedOver) {
    LineUnitBuilder u;
    u.file("a.c").raw({0x00, 0x00}).copy().extended(0x80, {0x01, 0x02, 0x03}).advance_line(1).copy();
    u.end_sequence();
    auto r = run_lines(section_of({u}), true);
    const std::string& text = r->line_text();
    EXPECT_NE(text.find("/ DW_LNS_extended(0x00)     length(0x0) \n/ DW_copy(0x01)             Lines(1)"),
              text.npos);
    EXPECT_NE(text.find("/ DW_LNS_extended(0x00)     length(0x4) sub(0x1) sub(0x2) sub(0x3) \n"), text.npos);
    EXPECT_TRUE(text.find("+****  a.c\n+0x00000000     1\n+0x00000000     2\n") != text.npos);
}

TEST(ReadDebugLine, AnOpcodeTraceTextStopsAt1023Characters) {
    LineUnitBuilder u;
    u.file("a.c").extended(0x80, std::vector<std::uint8_t>(500, 0xAB)).copy().end_sequence();
    auto r = run_lines(section_of({u}), true);
    const std::string& text = r->line_text();
    const std::size_t start = text.find("/ DW_LNS_extended(0x00)     length(0x1F5) sub(0xAB) ");
    ASSERT_NE(start, text.npos);
    const std::size_t end = text.find('\n', start);
    EXPECT_EQ(end - start, 2 + 1023u);
    EXPECT_NE(text.find("+0x00000000     1\n"), text.npos);  // the opcodes after it are read
}

TEST(ReadDebugLine, AUnitKeepsItsFirst1024FilesAndCutsLongNames) {
    LineUnitBuilder u;
    for (int i = 1; i <= 1025; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        u.file(name);
    }
    u.set_file(1024).copy().set_file(1025).advance_line(1).copy().end_sequence();
    auto r = run_lines(section_of({u}), true);
    EXPECT_EQ(count_of(r->line_text(), "/----- FileName["), 1024u);
    EXPECT_TRUE(r->line_text().ends_with("+****  f1024\n"
                                         "/ DW_set_file(0x04)         op(0x400) \n"
                                         "/ DW_copy(0x01)             Lines(1) Address(0x0) \n"
                                         "+0x00000000     1\n"
                                         "+****  \n"
                                         "/ DW_set_file(0x04)         op(0x401) \n"
                                         "/ DW_advence_line(0x03)     op(1) line(2) \n"
                                         "/ DW_copy(0x01)             Lines(2) Address(0x0) \n"
                                         "+0x00000000     2\n"
                                         "/ DW_LNS_extended(0x00)     length(0x1) DW_end_sequence(0x01) \n"));

    LineUnitBuilder long_name;
    long_name.file(std::string(1500, 'x'));
    auto cut = run_lines(section_of({long_name}));
    EXPECT_EQ(cut->line_text(), "+****  " + std::string(1023, 'x') + "\n");
}

// Bad input: the pass stops where it meets it, keeping what it wrote.
TEST(ReadDebugLine, BadUnitsStopThePass) {
    LineUnitBuilder good;
    good.file("good.c").copy().end_sequence();
    const std::string good_output = "+****  good.c\n+0x00000000     1\n";

    auto with_good_first = [&](const LineUnitBuilder& bad) { return section_of({good, bad}); };
    LineUnitBuilder too_long = good;
    too_long.total_length = 0x10000;
    LineUnitBuilder claims_4_gb = good;
    claims_4_gb.total_length = 0xFFFFFFFF;
    LineUnitBuilder claims_4_gb_less_4 = good;  // with its length field: 2^32 bytes
    claims_4_gb_less_4.total_length = 0xFFFFFFFC;
    LineUnitBuilder too_short_for_header = good;
    too_short_for_header.total_length = 2;
    LineUnitBuilder program_outside = good;
    program_outside.prologue_length = 0x1000;
    LineUnitBuilder operand_outside;
    operand_outside.file("bad.c").copy().end_sequence().copy().raw({2, 0x80});
    LineUnitBuilder extended_outside;
    extended_outside.file("bad.c").copy().raw({0, 5, 1});
    LineUnitBuilder fixed_operand_outside;
    fixed_operand_outside.file("bad.c").raw({9, 0});
    LineUnitBuilder files_unended;  // the unit ends where the file table's 0 byte would be
    files_unended.file("bad.c");
    files_unended.total_length = static_cast<std::uint32_t>(files_unended.build().size() - 4 - 1);
    LineUnitBuilder directory_unended;
    directory_unended.include_directories = {"include"};
    directory_unended.total_length = 2 + 4 + 14 + 3;  // ends inside "include"

    struct Case {
        const char* what;
        std::vector<std::uint8_t> section;
        std::string output;
        std::string stop;  // where and why the pass stopped
    } cases[] = {
        // The damaged unit begins at 0x5C, after the good one.
        {"unit length past the section", with_good_first(too_long), good_output, "stopped at 0x5C: past the end"},
        {"unit claiming 4 GB", with_good_first(claims_4_gb), good_output, "stopped at 0x5C: past the end"},
        {"unit claiming 2^32 bytes with its length", with_good_first(claims_4_gb_less_4), good_output, "stopped at 0x5C: past the end"},
        {"unit too short for its header", with_good_first(too_short_for_header), good_output, "stopped at 0x5C: outside the window"},
        {"program start outside the unit", with_good_first(program_outside), good_output, "stopped at 0x5C: outside the window"},
        {"operand past the unit end", with_good_first(operand_outside),
         good_output + "+****  bad.c\n+0x00000000     1\n", "stopped at 0x86: past the end"},
        {"extended opcode past the unit end", with_good_first(extended_outside), good_output, "stopped at 0x82: past the end"},
        {"fixed operand past the unit end", with_good_first(fixed_operand_outside), good_output, "stopped at 0x80: past the end"},
        {"file table without its end", with_good_first(files_unended), good_output, "stopped at 0x5C: outside the window"},
        {"include directory without its end", with_good_first(directory_unended), good_output, "stopped at 0x5C: outside the window"},
        {"three bytes after the last unit", section_of({good}), good_output, "stopped at 0x5C: past the end"},
        {"a unit of length 0", section_of({good}), good_output, "stopped at 0x62: past the end"},
    };
    cases[10].section.insert(cases[10].section.end(), {0, 0, 0});
    cases[11].section.insert(cases[11].section.end(), 8, 0);
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        PassEnd ended;
        auto r = run_lines(c.section, false, -1, &ended);
        EXPECT_EQ(describe_pass_end(ended), c.stop) << c.what;
        EXPECT_EQ(r->line_text(), c.output) << c.what;
        EXPECT_EQ(r->run.line_count, static_cast<std::uint32_t>(count_of(c.output, "+0x"))) << c.what;
        auto traced = run_lines(c.section, true);  // tracing reads the same bytes
        EXPECT_EQ(r->run.line_count, traced->run.line_count) << c.what;
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0) << c.what;
    }
}

// A unit whose stated length ends inside its file table: the header and
// the table are read by their layout, on into the bytes that follow, which
// here are the next unit's start (its length 0x000000LL and the 0 byte of
// its version are the file entry's 0, 0, LL and the table's end). The empty
// program writes the first file's line; the next unit is read at the stated
// end, and its lines are written.
TEST(ReadDebugLine, AFileTableRunningPastTheUnitLengthKeepsTheLaterUnits) {
    LineUnitBuilder next;
    next.file("b.c").set_address(0x200).copy().end_sequence();
    const std::vector<std::uint8_t> next_bytes = next.build();
    ASSERT_LT(next_bytes.size(), 256u);
    ASSERT_EQ(next_bytes[4], 0);  // version 2, high byte first

    LineUnitBuilder cut;
    cut.file("a.c", 0, 0, next_bytes[3]);  // the entry ends 0, 0, 0, LL; the table's end is 0
    std::vector<std::uint8_t> section = cut.build();
    section.resize(section.size() - 5);  // up to the characters of "a.c"
    cut.total_length = static_cast<std::uint32_t>(section.size() - 4);
    cut.prologue_length = static_cast<std::uint32_t>(section.size() - 10);  // an empty program
    section = cut.build();
    section.resize(section.size() - 5);
    section.insert(section.end(), next_bytes.begin(), next_bytes.end());

    PassEnd ended;
    auto r = run_lines(section, false, -1, &ended);
    EXPECT_EQ(describe_pass_end(ended), "done");
    EXPECT_EQ(r->line_text(), "+****  a.c\n+****  b.c\n+0x00000200     1\n");
    EXPECT_EQ(r->run.line_count, 1u);
}

TEST(ReadDebugLine, AUnitRunningPastTheSectionShowsItsLengthOnly) {
    LineUnitBuilder u;
    u.file("a.c").copy().end_sequence();
    u.total_length = 0x100;
    auto r = run_lines(section_of({u}), true);
    EXPECT_EQ(r->line_text(),
              "/<<<<<<<<<<<<<<<<<<<< .debug_line Section [  0] >>>>>>>>>>>>>>>>>>>>\n"
              "/length             0x00000100 \n");
}

TEST(ReadDebugLine, ASectionRunningPastTheInputIsNotRead) {
    LineUnitBuilder u;
    u.file("a.c").copy().end_sequence();
    ElfBuilder b;
    b.add_section(".debug_line", u.build()).sh_size = 0x10000;
    ElfRun r(b.build(), true);
    r.read_sections();
    EXPECT_FALSE(read_debug_line(r.elf));
    EXPECT_EQ(r.line_text(), "");
}

TEST(ReadDebugLine, WithoutTheSectionNothingIsWritten) {
    ElfBuilder b;
    b.add_section(".text", {1, 2, 3});
    ElfRun r(b.build(), true);
    r.read_sections();
    EXPECT_FALSE(read_debug_line(r.elf));
    EXPECT_EQ(r.line_text(), "");
    EXPECT_EQ(r.run.line_count, 0u);
}

// ---- "-g": line-number programs as DWARF 2 to 5 define them ----

struct StandardSections {
    std::vector<std::uint8_t> line_str, str;
};

// sh_flags of a section of code: SHF_ALLOC | SHF_EXECINSTR.
constexpr std::uint32_t code_flags = 0x2 | 0x4;

// The line pass under "-g" over the file `b`, read in `order`.
std::unique_ptr<ElfRun> run_standard_file(const ElfBuilder& b, bool tracing = false, ByteOrder order = ByteOrder::big,
                                          PassEnd* ended = nullptr) {
    auto r = std::make_unique<ElfRun>(b.build(), tracing);
    r->rules = ReadingRules::standard();
    EXPECT_TRUE(r->read_sections());
    r->file.byte_order = order;
    const PassEnd end = read_debug_line(r->elf);
    if (ended) *ended = end;
    return r;
}

// The line pass under "-g" over `line_section`, in `order`, with the string
// sections that version 5 entries point into. The file has code at address
// 0, so that sequences that start there are no discarded code.
std::unique_ptr<ElfRun> run_standard(const std::vector<std::uint8_t>& line_section, bool tracing = false,
                                     ByteOrder order = ByteOrder::big, const StandardSections& strings = {},
                                     PassEnd* ended = nullptr) {
    ElfBuilder b;
    b.add_section(".debug_line_str", strings.line_str);  // not to be taken for ".debug_line"
    b.add_section(".debug_line", line_section);
    b.add_section(".debug_str", strings.str);
    b.add_section(".text", {0, 9, 0, 9}).sh_flags = code_flags;
    return run_standard_file(b, tracing, order, ended);
}

// The header GCC and Clang write: opcode_base 13, line_base -5,
// line_range 14, LEB128 file entry numbers.
LineUnitBuilder compiler_unit(std::uint16_t version, bool little = false) {
    LineUnitBuilder u;
    u.version = version;
    u.little_endian = little;
    u.minimum_instruction_length = 2;
    u.line_base = -5;
    u.line_range = 14;
    u.opcode_base = 13;
    u.standard_opcode_lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
    u.leb128_file_fields = true;
    return u;
}

TEST(StandardDebugLine, SpecialOpcodesUseTheHeadersLineBaseRangeAndInstructionLength) {
    for (std::uint16_t version : {2, 3, 4}) {
        LineUnitBuilder u = compiler_unit(version);
        u.file("a.c").set_address(0x1000).advance_line(9);  // line 10
        u.special(13 + 2 * 14 + 6);  // adjusted 34: line -5 + 6 = +1, address 2 x 2 = +4
        u.special(13 + 3 * 14 + 0);  // adjusted 42: line -5, address 3 x 2 = +6
        u.special(13 + 0 * 14 + 13); // adjusted 13: line +8, address +0
        u.advance_pc(3).advance_line(-1).copy();  // line 13, address + 3 x 2
        u.advance_pc(1).end_sequence();           // the code ends 2 bytes later

        auto r = run_standard(section_of({u}));
        EXPECT_EQ(r->line_text(),
                  "+****  a.c\n"
                  "+0x0000100A     6\n"
                  "+0x00001004    11\n"
                  "+0x00001010    13\n"  // the end of the sequence is no row of line 13
                  "+0x0000100A    14\n")
            << version;
    }
}

TEST(StandardDebugLine, OperandsAndAddressesAreInTheFilesByteOrder) {
    for (bool little : {false, true}) {
        LineUnitBuilder u = compiler_unit(3, little);
        u.file("a.c").set_address(0x12345678).copy();
        u.fixed_advance_pc(0x0102).advance_line(1).copy();  // not scaled
        u.const_add_pc().advance_line(1).copy();            // special 255: (242 / 14) x 2 = 34
        u.end_sequence();
        auto r = run_standard(section_of({u}), false, little ? ByteOrder::little : ByteOrder::big);
        EXPECT_EQ(r->line_text(),
                  "+****  a.c\n"
                  "+0x12345678     1\n"
                  "+0x1234577A     2\n"
                  "+0x1234579C     3\n")
            << little;
    }
}

// A group's record of a line is where a debugger stops for it: the lowest
// address among the line's rows in the group that begin a statement, or the
// lowest of its rows when none does. The row that ends a sequence marks the
// first byte after the code and is no row of any line.
TEST(StandardDebugLine, EachLineIsWrittenAtItsLowestStatementAddress) {
    struct Case {
        const char* what;
        std::uint8_t default_is_stmt;
        std::function<void(LineUnitBuilder&)> program;
        const char* records;
    } cases[] = {
        {"the end of a sequence is no row", 1,
         [](LineUnitBuilder& u) {
             u.set_address(0x100).advance_line(4).copy();  // line 5
             u.advance_pc(3).advance_line(1).end_sequence();  // line 6 only at the end
         },
         "+0x00000100     5\n"},
        {"the lowest address, not the last", 1,
         [](LineUnitBuilder& u) {
             u.set_address(0x104).advance_line(6).copy();  // line 7
             u.set_address(0x100).copy();
             u.set_address(0x108).copy().end_sequence();
         },
         "+0x00000100     7\n"},
        {"a statement row beats a lower row that begins none", 1,
         [](LineUnitBuilder& u) {
             u.set_address(0x100).advance_line(6).negate_stmt().copy();  // line 7, no statement
             u.negate_stmt().advance_pc(4).copy();                       // line 7 at 0x108
             u.negate_stmt().advance_line(1).advance_pc(1).copy();      // line 8 at 0x10A, no statement
             u.advance_pc(1).end_sequence();
         },
         "+0x00000108     7\n+0x0000010A     8\n"},
        {"a line of rows that begin no statement: the lowest", 0,
         [](LineUnitBuilder& u) {
             u.set_address(0x110).advance_line(2).copy();  // line 3
             u.set_address(0x10C).copy();
             u.negate_stmt().advance_line(1).copy();       // line 4 at 0x10C begins one
             u.set_address(0x100).negate_stmt().copy();    // line 4 at 0x100 does not
             u.end_sequence();
         },
         "+0x0000010C     3\n+0x0000010C     4\n"},
        {"is_stmt starts again at default_is_stmt with each sequence", 1,
         [](LineUnitBuilder& u) {
             u.set_address(0x100).negate_stmt().copy().end_sequence();     // line 1, no statement
             u.set_address(0x204).advance_line(3).copy();                  // line 4 begins one
             u.negate_stmt().set_address(0x200).copy().end_sequence();     // line 4 at 0x200 does not
         },
         "+0x00000100     1\n+0x00000204     4\n"},
        {"every line number from 1 to 2^32 - 1", 1,
         [](LineUnitBuilder& u) {
             u.set_address(0x100).advance_line(65536 - 1).copy();     // 65536
             u.advance_pc(1).advance_line(-(65536 - 10000)).copy();  // 10000
             u.advance_pc(1).advance_line(-1).copy();                 // 9999
             u.advance_pc(1).advance_line(-10000).copy();             // below 0: 2^32 - 1
             u.advance_pc(1).advance_line(1).copy();                  // 0: no line
             u.advance_pc(1).advance_line(70000).copy();              // 70000
             u.advance_pc(1).advance_line(-69999).copy();             // 1
             u.end_sequence();
         },
         "+0x0000010C     1\n"
         "+0x00000104  9999\n"
         "+0x00000102 10000\n"
         "+0x00000100 65536\n"
         "+0x0000010A 70000\n"
         "+0x00000106 4294967295\n"},
        {"groups are written apart, each in ascending line order", 1,
         [](LineUnitBuilder& u) {
             u.set_address(0x100).advance_line(20000).copy();  // 20001
             u.advance_pc(1).advance_line(-20000).copy();      // 1
             u.set_file(1).advance_pc(1).advance_line(20000).copy();  // 20001 again, in a new group
             u.advance_pc(1).copy().end_sequence();
         },
         "+0x00000102     1\n+0x00000100 20001\n+****  a.c\n+0x00000104 20001\n"},
    };
    for (const Case& c : cases) {
        for (bool little : {false, true}) {
            LineUnitBuilder u = compiler_unit(3, little);
            u.default_is_stmt = c.default_is_stmt;
            u.file("a.c");
            c.program(u);
            auto r = run_standard(section_of({u}), false, little ? ByteOrder::little : ByteOrder::big);
            EXPECT_EQ(r->line_text(), std::string("+****  a.c\n") + c.records) << c.what << (little ? ", little" : "");
            EXPECT_EQ(r->run.line_count, count_of(c.records, "+0x")) << c.what;
        }
    }
}

// A group of many rows, some lines again and again: one record per line, at
// its lowest statement address, however often the rows are folded.
TEST(StandardDebugLine, AGroupOfManyRowsKeepsOneRecordPerLine) {
    LineUnitBuilder u = compiler_unit(3);
    u.minimum_instruction_length = 1;
    u.file("big.c");
    constexpr int lines = 50000;
    for (int pass = 0; pass < 4; ++pass) {  // each line at 0x10000 + 4 * line + 3 - pass
        u.set_address(0x10000 + 3 - pass);
        for (int line = 1; line <= lines; ++line) u.advance_pc(4).copy().advance_line(1);
        u.advance_line(-lines);
        if (pass == 0) u.negate_stmt();  // the later passes' rows begin no statement
    }
    u.end_sequence();
    auto r = run_standard(section_of({u}));
    const std::string& text = r->line_text();
    EXPECT_EQ(r->run.line_count, static_cast<std::uint32_t>(lines));
    // Lines 1, 2 and 50000 at their first pass's rows (0x10000 + 4 * line + 3).
    EXPECT_TRUE(text.starts_with("+****  big.c\n+0x00010007     1\n+0x0001000B     2\n")) << text.substr(0, 200);
    EXPECT_TRUE(text.ends_with("+0x00040D43 50000\n")) << text.substr(text.size() - 100);
}

// DW_LNE_set_address sets the whole address register to its operand's
// value, whatever the operand's size, in the file's byte order.
TEST(StandardDebugLine, SetAddressTakesItsOperandsValueWhateverItsSize) {
    struct Case {
        std::uint64_t operand;
        std::size_t size;
        const char* records;
    } cases[] = {
        {0x2000, 2, "+0x12341000    10\n+0x00002000    11\n+0x00002002    12\n"},
        {0xAB, 1, "+0x12341000    10\n+0x000000AB    11\n+0x000000AD    12\n"},
        {0x563412, 3, "+0x12341000    10\n+0x00563412    11\n+0x00563414    12\n"},
        {0x87654321, 4, "+0x12341000    10\n+0x87654321    11\n+0x87654323    12\n"},
    };
    for (const Case& c : cases) {
        for (bool little : {false, true}) {
            LineUnitBuilder u = compiler_unit(3, little);
            u.file("a.c").set_address(0x12341000).advance_line(9).copy();  // line 10
            u.set_address(c.operand, c.size).advance_line(1).copy();      // line 11
            u.advance_pc(1).advance_line(1).copy();                         // line 12, 2 bytes on
            u.advance_pc(1).end_sequence();
            ElfBuilder b;
            b.little_endian = little;
            b.data_encoding = little ? 1 : 2;
            b.add_section(".text", {0, 9}).sh_flags = code_flags;
            b.add_section(".debug_line", section_of({u}));
            auto r = run_standard_file(b, false, little ? ByteOrder::little : ByteOrder::big);
            EXPECT_EQ(r->line_text(), std::string("+****  a.c\n") + c.records) << c.size << (little ? " little" : "");
        }
    }
}

// GNU ld and ld.lld leave the line sequences of code that --gc-sections
// removed at address 0, and ld.lld may write -1 or -2 instead: a sequence
// whose first row lies there is discarded code, and its rows are not
// written, unless code of the file lies at that address.
TEST(StandardDebugLine, SequencesOfDiscardedCodeAreNotWritten) {
    const std::string kept = "+0x00001000     3\n+0x00001002     4\n";  // the sequences around it
    struct Case {
        const char* what;
        std::uint32_t start;
        std::uint32_t code_at;   // a section of 4 bytes there
        std::uint32_t flags;     // its sh_flags
        bool discarded;
    } cases[] = {
        {"at 0 without code there", 0, 0x1000, code_flags, true},
        {"at 0xffffffff", 0xffffffff, 0x1000, code_flags, true},
        {"at 0xfffffffe", 0xfffffffe, 0x1000, code_flags, true},
        {"at 0 with code at 0", 0, 0, code_flags, false},
        {"at 0 past the code at the top of memory", 0, 0xfffffffc, code_flags, true},
        {"at 0xffffffff with code there", 0xffffffff, 0xfffffffc, code_flags, false},
        {"at 0 where data lies", 0, 0, 0x2 | 0x1, true},                        // SHF_ALLOC | SHF_WRITE
        {"at 0 where unallocated instructions lie", 0, 0, 0x4, true},
        {"at 0xfffffffe with code there", 0xfffffffe, 0xfffffffc, code_flags, false},
        {"at 1", 1, 0x1000, code_flags, false},
    };
    for (const Case& c : cases) {
        LineUnitBuilder u = compiler_unit(3);
        u.file("a.c");
        u.set_address(0x1000).advance_line(2).copy().advance_pc(1).advance_line(1).copy().advance_pc(1).end_sequence();
        // The sequence at the start under test: its first row, a row of
        // another line, and rows after a set_file in the same sequence.
        u.set_address(c.start).advance_line(6).copy().advance_pc(1).advance_line(1).copy();
        u.set_file(1).advance_pc(1).advance_line(1).copy().advance_pc(1).end_sequence();
        u.set_address(0x1000).advance_line(2).copy().advance_pc(1).advance_line(1).copy().advance_pc(1).end_sequence();
        ElfBuilder b;
        ElfSectionSpec& code = b.add_section(".text", {0, 9, 0, 9});
        code.sh_addr = c.code_at;
        code.sh_flags = c.flags;
        b.add_section(".debug_line", section_of({u}));
        auto r = run_standard_file(b);
        std::string expected = "+****  a.c\n" + kept;
        if (c.discarded) {
            expected += "+****  a.c\n";  // set_file's file line
        } else {
            auto record = [](std::uint32_t address, int line) {
                char text[40];
                std::snprintf(text, sizeof text, "+0x%08X % 5d\n", address, line);
                return std::string(text);
            };
            expected += record(c.start, 7) + record(c.start + 2, 8) + "+****  a.c\n" + record(c.start + 4, 9);
        }
        expected += kept;
        EXPECT_EQ(r->line_text(), expected) << c.what;
    }

    // Without "-g" every sequence is written.
    LineUnitBuilder plain;
    plain.file("a.c").copy().end_sequence();
    EXPECT_EQ(run_lines(section_of({plain}))->line_text(), "+****  a.c\n+0x00000000     1\n");
}

TEST(StandardDebugLine, LaterStandardAndExtendedOpcodesArePassedOverAndNamed) {
    LineUnitBuilder u = compiler_unit(4);
    u.opcode_base = 15;  // 13 with one operand, 14 with two
    u.standard_opcode_lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 1, 2};
    u.file("a.c").set_address(0x100);
    u.raw({10, 11, 12, 0x81, 0x01});          // set_prologue_end, set_epilogue_begin, set_isa 129
    u.raw({13, 0x80, 0x01, 14, 0x05, 0x06});  // declared operand counts
    u.set_discriminator(3).extended(0x80, {1, 2});
    u.copy().end_sequence();
    auto r = run_standard(section_of({u}), true);
    const std::string& text = r->line_text();
    for (const char* shown : {"/max_ops            0x01 \n",
                              "/ DW_set_prologue_end(0x0A) \n",
                              "/ DW_set_epilogue_begin(0x0B) \n",
                              "/ DW_set_isa(0x0C)          op(0x81) \n",
                              "/ DW_standard(0x0D)         op(0x80) \n",
                              "/ DW_standard(0x0E)         op(0x5) op(0x6) \n",
                              "/ DW_LNS_extended(0x00)     length(0x2) DW_set_discriminator(0x04) sub(0x3) \n",
                              "/ DW_LNS_extended(0x00)     length(0x3) sub(0x1) sub(0x2) \n",
                              "+****  a.c\n+0x00000100     1\n"})
        EXPECT_NE(text.find(shown), text.npos) << shown;
}

TEST(StandardDebugLine, AnEndOfSequenceResetsTheRegistersToFileOne) {
    LineUnitBuilder u = compiler_unit(3);
    u.file("a.c").file("b.h");
    u.set_address(0x200).advance_line(4).copy();  // a.c line 5: before any set_file, file 1
    u.set_file(2).advance_line(2).copy();         // b.h line 7
    u.advance_pc(4).end_sequence();               // the code ends at 0x208
    u.advance_line(1).copy().end_sequence();      // a.c line 2 at address 0
    auto r = run_standard(section_of({u}));
    EXPECT_EQ(r->line_text(),
              "+****  a.c\n"
              "+0x00000200     5\n"
              "+****  b.h\n"
              "+0x00000200     7\n"
              "+****  a.c\n"
              "+0x00000000     2\n");
}

TEST(StandardDebugLine, SeveralOperationsPerInstructionAdvanceTheAddressByInstructions) {
    LineUnitBuilder u = compiler_unit(4);
    u.maximum_operations_per_instruction = 3;
    u.minimum_instruction_length = 8;
    u.file("v.c").set_address(0x1000);
    u.advance_pc(4).copy();              // op_index 1, address + 8
    u.special(13 + 2 * 14 + 6);          // 2 operations more: op_index 0, address + 8; line + 1
    u.advance_line(1).advance_pc(1).copy();  // op_index 1, same address
    u.end_sequence();
    auto r = run_standard(section_of({u}));
    EXPECT_EQ(r->line_text(), "+****  v.c\n+0x00001008     1\n+0x00001010     2\n+0x00001010     3\n");
}

// A version 5 header: file 0 is the primary source file, and paths may be
// in the header, in ".debug_line_str" or in ".debug_str".
TEST(StandardDebugLine, Version5EntryFormatsAndZeroBasedFiles) {
    for (bool little : {false, true}) {
        LineUnitBuilder u = compiler_unit(5, little);
        u.minimum_instruction_length = 1;
        StandardSections strings;
        strings.str = {'x', 0, '/', 'w', 0};
        strings.line_str = {'/', 'w', 0, 'm', 'a', 'i', 'n', '.', 'c', 0, 'k', 'i', 'n', 'd', 's', '.', 'h', 0};
        u.directory_format = {{DW_LNCT_path, DW_FORM_strp}};
        u.directory_count = 1;
        u.number(u.directory_entries, 2, 4);
        u.file_format = {{DW_LNCT_path, DW_FORM_line_strp}, {DW_LNCT_directory_index, DW_FORM_udata},
                         {DW_LNCT_timestamp, DW_FORM_data4},  {DW_LNCT_size, DW_FORM_data8},
                         {DW_LNCT_MD5, DW_FORM_data16},       {0x2001, DW_FORM_block}};
        u.file_count = 3;
        for (std::uint32_t path : {3u, 3u, 10u}) {  // main.c twice, as Clang writes it, then kinds.h
            u.number(u.file_entries, path, 4);
            u.file_entries.uleb(0);
            u.number(u.file_entries, 100000000, 4);
            u.number(u.file_entries, 300, 8);
            u.file_entries.fill(16, 0xAB).uleb(2).u8(1).u8(2);
        }
        u.set_address(0x400, 4).copy();              // file 1 until a set_file
        u.set_file(2).advance_line(1).copy();        // kinds.h
        u.set_file(0).advance_line(1).copy();        // file 0
        u.end_sequence();
        auto r = run_standard(section_of({u}), true, little ? ByteOrder::little : ByteOrder::big, strings);
        const std::string& text = r->line_text();
        EXPECT_NE(text.find("/address_size       0x04 \n/seg_sel_size       0x00 \n"), text.npos) << little;
        EXPECT_NE(text.find("/format             DW_LNCT_directory_index(0x02) DW_FORM_udata(0x0F)"), text.npos);
        EXPECT_NE(text.find("/directories {/w]\n"), text.npos);
        EXPECT_NE(text.find("/----- FileName[main.c] Index[0] Time[100000000] Length[300] -----\n"
                            "/----- MD5[ABABABABABABABABABABABABABABABAB] -----\n"),
                  text.npos);
        std::string records;  // the file lines and line records, without the trace
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            if (text[at] == '+') records += text.substr(at, end + 1 - at);
            at = end + 1;
        }
        EXPECT_EQ(records,
                  "+****  main.c\n+0x00000400     1\n"
                  "+****  kinds.h\n+0x00000400     2\n"
                  "+****  main.c\n+0x00000400     3\n")
            << little;
    }
}

TEST(StandardDebugLine, Version5StringsOutsideTheirSectionStopThePassAtTheirOffset) {
    LineUnitBuilder u = compiler_unit(5);
    u.directory_format = {{DW_LNCT_path, DW_FORM_string}};
    u.directory_count = 1;
    u.directory_entries.cstring("/w");
    u.file_format = {{DW_LNCT_path, DW_FORM_line_strp}};
    u.file_count = 1;
    u.file_entries.be32(0x40);  // .debug_line_str has 4 bytes
    u.copy().end_sequence();
    const std::vector<std::uint8_t> section = section_of({u});
    PassEnd ended;
    StandardSections strings;
    strings.line_str = {'a', '.', 'c', 0};
    auto r = run_standard(section, false, ByteOrder::big, strings, &ended);
    EXPECT_EQ(r->line_text(), "");
    // The offset field is the last 4 bytes before the program (4 bytes).
    const std::size_t line_start = r->file.section_table[2].sh_offset;
    EXPECT_EQ(ended.stop.offset, line_start + section.size() - 4 - 4);
    EXPECT_EQ(ended.stop.cause, StopCause::outside_window);

    LineUnitBuilder unknown_form = u;
    unknown_form.file_format = {{DW_LNCT_path, DW_FORM_addrx}};
    auto bad = run_standard(section_of({unknown_form}), false, ByteOrder::big, strings, &ended);
    EXPECT_EQ(ended.stop.cause, StopCause::bad_value);
    EXPECT_EQ(ended.stop.offset, line_start + section.size() - 4 - 4);
    EXPECT_EQ(bad->line_text(), "");
}

TEST(StandardDebugLine, HugeEntryCountsAreBoundedByTheUnit) {
    LineUnitBuilder u = compiler_unit(5);
    u.directory_count = 0xFFFFFFFF;  // no format: nothing to read per entry
    u.file_format = {{DW_LNCT_path, DW_FORM_string}};
    u.file_count = 0xFFFFFFFF;
    u.file_entries.cstring("a.c");
    const auto start = std::chrono::steady_clock::now();
    PassEnd ended;
    auto r = run_standard(section_of({u}), true, ByteOrder::big, {}, &ended);
    // The second file name runs to the unit's end.
    EXPECT_EQ(ended.outcome, PassOutcome::stopped);
    EXPECT_EQ(ended.stop.cause, StopCause::unterminated);
    EXPECT_NE(r->line_text().find("/----- FileName[a.c] "), std::string::npos);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
}

TEST(StandardDebugLine, SixtyFourBitAndUnknownVersionUnitsArePassedOverByTheirLength) {
    LineUnitBuilder good = compiler_unit(3);
    good.file("good.c").copy().end_sequence();
    ByteWriter section;
    section.be32(0xFFFFFFFF).be(6, 8).fill(6, 0xEE);  // a 64-bit unit of 6 bytes
    LineUnitBuilder later = good;
    later.version = 6;
    section.append(later.build()).append(good.build());
    PassEnd ended;
    auto r = run_standard(section.bytes, true, ByteOrder::big, {}, &ended);
    EXPECT_EQ(describe_pass_end(ended), "done");
    const std::string& text = r->line_text();
    EXPECT_NE(text.find("/length             0xFFFFFFFF 0x00000000 0x00000006 \n"), text.npos);
    EXPECT_NE(text.find("/version            0x0006 \n"), text.npos);
    EXPECT_TRUE(text.ends_with("+****  good.c\n+0x00000000     1\n"
                               "/ DW_LNS_extended(0x00)     length(0x1) DW_end_sequence(0x01) \n"));
}

}  // namespace
}  // namespace kestrix::elf
