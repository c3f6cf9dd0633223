/*
 * End-to-end tests of IEEE-695 line blocks: each builds a module with Ieee695Writer, converts it,
 * and checks the line file after its header lines and the count of line records. module_start
 * gives every module a header that points at a debug part, so the blocks written next are the ones
 * that get walked. Plain runs show only the "+" records; traced runs also show "/" lines for each
 * block and each line-address pair.
 */
#include "ieee695/line_blocks.h"

#include <gtest/gtest.h>

#include "output/output_files.h"
#include "support/conversion.h"
#include "support/ieee695_writer.h"

namespace kestrix::testing {
namespace {

Ieee695Writer module_start() {
    Ieee695Writer m;
    // The header records the offset of the debug part, so the conversion starts its walk at the
    // blocks written after this call.
    m.module_header("M16C", "prog").debug_part();
    return m;
}

TEST(IeeeLineBlock, RecordsComeOutInLineOrderOnePerLine) {
    Ieee695Writer m = module_start();
    m.bb5("main.c").line_name(1);
    m.line(1, 12).address(1, 0x100);
    m.line(1, 10).address(1, 0x104);
    m.line(1, 12).address(1, 0x108);
    m.be().module_end();
    Conversion out = convert_bytes(convert_ieee695, m.bytes);
    EXPECT_EQ(after_header(out.line_file),
              "+****  main.c\n"
              "+0x00000104    10\n"
              "+0x00000108    12\n");
    EXPECT_EQ(out.lines, 2u);
    EXPECT_EQ(out.symbol_file, header_line);
}

TEST(IeeeLineBlock, FileLineNamesTheBaseNameOfTheSource) {
    struct Case {
        const char* source;
        const char* base;
    } cases[] = {
        {"C:\\src\\main.c", "main.c"}, {"lib/io.c", "io.c"}, {"D:main.c", "main.c"},
        {"main.c", "main.c"},          {"\\main.c", "\\main.c"}, {"src\\", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ieee695::source_base_name(c.source), c.base) << c.source;
        Ieee695Writer m = module_start();
        m.bb5(c.source).line(1, 7).address(1, 0x20).be();
        Conversion out = convert_bytes(convert_ieee695, m.bytes);
        EXPECT_EQ(after_header(out.line_file), std::string("+****  ") + c.base + "\n+0x00000020     7\n") << c.source;
    }
}

TEST(IeeeLineBlock, BlockWithoutAddressesWritesItsFileLineOnly) {
    Ieee695Writer m = module_start();
    // A line number with no address makes no record, but the block still writes its file line.
    m.bb5("empty.c").line(1, 4).be().module_end();
    Conversion out = convert_bytes(convert_ieee695, m.bytes);
    EXPECT_EQ(after_header(out.line_file), "+****  empty.c\n");
    EXPECT_EQ(out.lines, 0u);
}

// The inner block's pair shows up in the trace as NN 0x2, but no record is written for it. Its
// trace header repeats the outer unit name.
TEST(IeeeLineBlock, NestedBlockIsTracedButNotRecorded) {
    Ieee695Writer m = module_start();
    m.bb5("main.c").line(1, 5).address(1, 0x200);
    m.bb5("inc.h").line(2, 3).address(2, 0x210).be();
    m.line(1, 6).address(1, 0x220).be();
    m.module_end();
    Conversion out = convert_bytes(convert_ieee695, m.bytes, true);
    EXPECT_EQ(after_header(out.line_file),
              "/<<<<<<<<<< IEEE-695 Line Information >>>>>>>>>>\n"
              "/BlockSize[50] Unit[main.c] year[2024] mon[5] day[17] h[9] m[30] s[15]\n"
              "/NN[0x1] line[5] adr[0x200]\n"
              "/<<<<<<<<<< IEEE-695 Line Information >>>>>>>>>>\n"
              "/BlockSize[50] Unit[main.c] year[2024] mon[5] day[17] h[9] m[30] s[15]\n"  // the outer name
              "/NN[0x2] line[3] adr[0x210]\n"
              "/NN[0x1] line[6] adr[0x220]\n"
              "+****  main.c\n"
              "+0x00000200     5\n"
              "+0x00000220     6\n");
    EXPECT_EQ(out.lines, 2u);
}

TEST(IeeeLineBlock, LineZeroAndLinesFrom10000AreDropped) {
    Ieee695Writer m = module_start();
    m.bb5("a.c").address(1, 0x10);  // before any ATN: line 0
    m.line(1, 10000).address(1, 0x14);
    m.line(1, 9999).address(1, 0x18);
    m.be().module_end();
    Conversion out = convert_bytes(convert_ieee695, m.bytes);
    // 9999 is the highest line kept. Lines are right-aligned in five columns.
    EXPECT_EQ(after_header(out.line_file), "+****  a.c\n+0x00000018  9999\n");
    EXPECT_EQ(out.lines, 1u);
}

// Blocks are not merged, even when they name the same file, so each one starts its own group.
TEST(IeeeLineBlock, TwoBlocksOfOneFileGiveTwoGroups) {
    Ieee695Writer m = module_start();
    m.bb5("a.c").line(1, 2).address(1, 0x10).be();
    m.bb5("a.c").line(1, 1).address(1, 0x30).be();
    m.module_end();
    Conversion out = convert_bytes(convert_ieee695, m.bytes);
    EXPECT_EQ(after_header(out.line_file),
              "+****  a.c\n+0x00000010     2\n"
              "+****  a.c\n+0x00000030     1\n");
}

TEST(IeeeLineBlock, WideLineFieldsKeepTheReaderInStep) {
    // A column of 200 is the number 81 C8; the line of 300 is 82 01 2C.
    Ieee695Writer m = module_start();
    // If the one-byte column and the three-byte line were misread, the second pair would lose its
    // step and go missing.
    m.bb5("a.c").line(1, 300, 200).address(1, 0x40).line(1, 301, 0).address(1, 0x44).be();
    Conversion out = convert_bytes(convert_ieee695, m.bytes);
    EXPECT_EQ(after_header(out.line_file), "+****  a.c\n+0x00000040   300\n+0x00000044   301\n");
}

TEST(IeeeLineBlock, UnexpectedCodeEndsTheBlockAndWritesWhatWasRecorded) {
    Ieee695Writer m = module_start();
    // Code C0 ends block a.c, but what that block recorded is still written.
    m.bb5("a.c").line(1, 2).address(1, 0x10).raw({0xC0});
    m.bb5("b.c").line(1, 3).address(1, 0x20).be();  // the walk goes on after the code
    Conversion out = convert_bytes(convert_ieee695, m.bytes);
    EXPECT_EQ(after_header(out.line_file), "+****  a.c\n+0x00000010     2\n+****  b.c\n+0x00000020     3\n");
}

TEST(IeeeLineBlock, RecordCutShortByTheEndOfTheInput) {
    Ieee695Writer m = module_start();
    m.bb5("a.c").line(1, 2).address(1, 0x10).line(1, 3).raw({0xE2, 0xCE, 0x01, 0x84, 0x00});
    Conversion out = convert_bytes(convert_ieee695, m.bytes, true);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.line_file, std::string(header_line) +
                             "/<<<<<<<<<< IEEE-695 Line Information >>>>>>>>>>\n"
                             "/BlockSize[50] Unit[a.c] year[2024] mon[5] day[17] h[9] m[30] s[15]\n"
                             "/NN[0x1] line[2] adr[0x10]\n"
                             "+****  a.c\n"
                             "+0x00000010     2\n");
    EXPECT_EQ(out.lines, 1u);

    // A header cut short writes nothing.
    Ieee695Writer cut = module_start();
    // The input ends inside the block header, so no line is written for it.
    cut.block(0x05).number(0x50).name("a.c").number(2024).raw({0x84, 0x00});
    out = convert_bytes(convert_ieee695, cut.bytes, true);
    EXPECT_EQ(out.line_file, header_line);
}

TEST(IeeeLineBlock, DeepNestingEndsTheWalkWithoutLosingTheOuterLines) {
    Ieee695Writer m = module_start();
    m.bb5("deep.c").line(1, 1).address(1, 0x10);
    // 2000 nested blocks go past the depth cap. The walk stops there, so next.c is never reached,
    // but the outer block's line is still written.
    for (int i = 0; i < 2000; ++i) m.bb5("inc.h");
    for (int i = 0; i < 2000; ++i) m.be();
    m.be();
    m.bb5("next.c").line(1, 1).address(1, 0x20).be();  // past the depth cap the walk has ended
    Conversion out = convert_bytes(convert_ieee695, m.bytes);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(after_header(out.line_file), "+****  deep.c\n+0x00000010     1\n");
}

}  // namespace
}  // namespace kestrix::testing
