#include <gtest/gtest.h>

#include "output/output_files.h"
#include "support/conversion.h"
#include "support/ieee695_writer.h"

namespace kestrix::testing {
namespace {

// The header of the format's example: ASW 4 holds 84 00 00 01 00, so the
// debug part starts at 0x100, where a line block stands.
std::vector<std::uint8_t> module_with_debug_part_at_0x100() {
    Ieee695Writer m;
    m.raw({0xE0}).name("M16C").name("prog").raw({0xEC, 0x08, 0x04, 0xCC});
    for (std::uint8_t k = 0; k < 8; ++k) {
        m.raw({0xE2, 0xD7, k});
        if (k == 4)
            m.raw({0x84, 0x00, 0x00, 0x01, 0x00});
        else
            m.raw({0x00});
    }
    while (m.size() < 0x100) m.raw({0xF9});  // other parts of the module, never read
    m.bb5("main.c").line(1, 3).address(1, 0x400).be();
    m.module_end();
    return m.bytes;
}

TEST(IeeeHeader, TracesTheHeaderAndWalksTheDebugPartAtItsOffset) {
    Conversion out = convert_bytes(convert_ieee695, module_with_debug_part_at_0x100(), true);
    ASSERT_TRUE(out.ok);
    const std::string header_trace =
        "/<<<<<<<<<< IEEE-695 Header >>>>>>>>>>\n"
        "/Machin[M16C] Module[prog]\n"
        "/AD                 0x00000008 0x00000004 0x000000CC \n"
        "/AdrOff             0x00000000 \n"
        "/EnvOff             0x00000000 \n"
        "/SctOff             0x00000000 \n"
        "/ExtOff             0x00000000 \n"
        "/DbgOff             0x00000100 \n"
        "/DatOff             0x00000000 \n"
        "/TraOff             0x00000000 \n"
        "/ModOff             0x00000000 \n";
    EXPECT_EQ(out.symbol_file, std::string(header_line) + header_trace);
    EXPECT_EQ(out.line_file, std::string(header_line) +
                             "/<<<<<<<<<< IEEE-695 Line Information >>>>>>>>>>\n"
                             "/BlockSize[50] Unit[main.c] year[2024] mon[5] day[17] h[9] m[30] s[15]\n"
                             "/NN[0x1] line[3] adr[0x400]\n"
                             "+****  main.c\n"
                             "+0x00000400     3\n");
    // Trace lines are shown on the console too, in the order written.
    EXPECT_EQ(out.console.substr(0, header_trace.size()), header_trace);
    EXPECT_EQ(out.lines, 1u);
    EXPECT_EQ(out.symbols, 0u);
}

TEST(IeeeHeader, WithoutTraceOnlyTheHeaderLinesAndTheRecords) {
    Conversion out = convert_bytes(convert_ieee695, module_with_debug_part_at_0x100(), false);
    EXPECT_EQ(out.symbol_file, header_line);
    EXPECT_EQ(out.line_file, std::string(header_line) + "+****  main.c\n+0x00000400     3\n");
    EXPECT_EQ(out.console, "");
}

TEST(IeeeHeader, UnrecognisedHeaderLeavesHeaderLinesOnly) {
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {0xE0, 0x00, 0x00, 0x05},  // no AD after the two names
        {0xE0, 0x00, 0x00},        // the input ends before AD
        {0xE0, 0x03, 'a'},         // a name runs past the end
        {0xE0, 0x00, 0x00, 0xEC, 0x08, 0x04, 0xCC, 0xE2, 0xD7, 0x00},  // ASW records cut short
    };
    for (const auto& input : inputs) {
        Conversion out = convert_bytes(convert_ieee695, input, true);
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(out.symbol_file, header_line);
        EXPECT_EQ(out.line_file, header_line);
        EXPECT_EQ(out.console, "");
        EXPECT_EQ(out.symbols, 0u);
        EXPECT_EQ(out.lines, 0u);
    }
}

TEST(IeeeHeader, MisplacedAswLeavesItsOffsetAndTheLaterOnesZero) {
    // ASW 4 comes where ASW 3 belongs: its code is consumed, and the later
    // attempts start on its bytes, so offsets 3 to 7 stay 0 and the walk
    // starts at the MB record, which is no block.
    Ieee695Writer m;
    m.raw({0xE0}).name("M").name("p").raw({0xEC, 0x08, 0x04, 0xCC});
    for (std::uint8_t k : {0, 1, 2, 4, 4, 5, 6, 7}) m.raw({0xE2, 0xD7, k, 0x40});
    m.bb5("a.c").line(1, 1).address(1, 0x10).be();
    Conversion out = convert_bytes(convert_ieee695, m.bytes, true);
    EXPECT_NE(out.symbol_file.find("/SctOff             0x00000040 \n"
                               "/ExtOff             0x00000000 \n"
                               "/DbgOff             0x00000000 \n"
                               "/DatOff             0x00000000 \n"
                               "/TraOff             0x00000000 \n"
                               "/ModOff             0x00000000 \n"),
              std::string::npos)
        << out.symbol_file;
    EXPECT_EQ(out.line_file, header_line);
}

TEST(IeeeHeader, DebugOffsetPastTheEndWritesNothingMore) {
    for (std::uint32_t offset : {0x7F000000u, 0xFFFFFFFFu}) {
        Ieee695Writer m;
        m.module_header("M16C", "prog").debug_part_at(offset);
        m.bb5("a.c").line(1, 1).address(1, 0x10).be();
        Conversion out = convert_bytes(convert_ieee695, m.bytes);
        EXPECT_TRUE(out.ok);
        EXPECT_EQ(out.symbol_file, header_line);
        EXPECT_EQ(out.line_file, header_line);
    }
}

}  // namespace
}  // namespace kestrix::testing
