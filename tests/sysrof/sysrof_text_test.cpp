/*
 * Checks the text renderers of sysrof_text.h against snprintf output and fixed strings. Each
 * renderer writes at a char pointer and returns the end of what it wrote. rendered keeps only the
 * bytes up to that end, so a renderer that returns a wrong end shows up as a mismatch. The last
 * test checks that room reserved on an OutStream with text_room keeps, after end_text, only what
 * was rendered into it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>

#include "sysrof/sysrof_text.h"

namespace kestrix::sysrof {
namespace {

// What a renderer wrote from the start of a buffer.
template <typename Render>
std::string rendered(Render render) {
    char buffer[512];
    // The '#' fill makes any byte that the renderer counts but did not write show up in the
    // result.
    std::fill(std::begin(buffer), std::end(buffer), '#');
    const char* end = render(buffer);
    return std::string(static_cast<const char*>(buffer), end);
}

// Gives the reference text for one value; 64 bytes hold the longest value tested, the 20-character
// minimum of int64.
std::string printed(const char* format, auto value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST(SysrofText, HexAddressesHaveEightUpperCaseDigits) {
    for (std::uint32_t value : {0u, 1u, 0xAu, 0x1A2B3C4Du, 0x80000000u, 0xFFFFFFFFu, 0x00FFE000u}) {
        EXPECT_EQ(rendered([&](char* p) { return put_hex8(p, value); }), printed("%08X", value)) << value;
    }
}

TEST(SysrofText, DecimalsAtTheirBoundaries) {
    // Covers each change in digit count from one to ten, the 32-bit limits and both 64-bit limits.
    const std::int64_t values[] = {0,          1,          9,          10,          99,         100,
                                   -1,         -10,        12345,      2147483647,  -2147483648,
                                   999999999,  1000000000, 4294967295, std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min()};
    for (std::int64_t value : values) {
        EXPECT_EQ(rendered([&](char* p) { return put_decimal(p, value); }), printed("%" PRId64, value)) << value;
    }
}

// Every line number of 16 bits and past the five-column width, against
// "%5u".
TEST(SysrofText, LineNumbersAreRightAlignedInAtLeastFiveColumns) {
    // Covers every 16-bit line number and the changes to six and seven digits; ASSERT stops at the
    // first mismatch instead of reporting a million failures.
    for (std::uint32_t line = 0; line <= 1100000; ++line) {
        ASSERT_EQ(rendered([&](char* p) { return put_line_number(p, line); }), printed("%5u", line)) << line;
    }
    for (std::uint32_t line : {9999999u, 10000000u, 123456789u, 4294967295u}) {
        EXPECT_EQ(rendered([&](char* p) { return put_line_number(p, line); }), printed("%5u", line)) << line;
    }
}

TEST(SysrofText, LineRecords) {
    EXPECT_EQ(rendered([](char* p) { return put_line_record(p, 0x1000, 1); }), "0x00001000     1\n");
    EXPECT_EQ(rendered([](char* p) { return put_line_record(p, 0xFFFFFFFFu, 65535); }), "0xFFFFFFFF 65535\n");
    EXPECT_EQ(rendered([](char* p) { return put_line_record(p, 0, 4294967295u); }), "0x00000000 4294967295\n");
    // A ten-digit line number runs past the five-column field, and this longest record must still
    // fit in line_record_size_max.
    EXPECT_LE(std::string("0x00000000 4294967295\n").size(), line_record_size_max);
}

TEST(SysrofText, SymbolLineStartsPadNamesTo65ColumnsAndNeverCut) {
    for (std::size_t length : {0u, 1u, 64u, 65u, 66u, 255u, 400u}) {
        const std::string name(length, 'n');
        std::string expected = "0x00ABCDEF " + name;
        if (length < 65) expected += std::string(65 - length, ' ');
        expected += " (LONG)";
        // Eight spare bytes past the computed size let the check below catch any write beyond the
        // returned end.
        std::string line(symbol_line_start_size_max(name, "(LONG)") + 8, '#');
        char* end = put_symbol_line_start(line.data(), 0xABCDEF, name, "(LONG)");
        EXPECT_EQ(std::string(line.data(), end), expected) << length;
        // For these inputs the size bound is exact, not only an upper limit.
        EXPECT_EQ(static_cast<std::size_t>(end - line.data()), symbol_line_start_size_max(name, "(LONG)")) << length;
        EXPECT_EQ(line.substr(expected.size()), std::string(8, '#')) << length;  // nothing written past it
    }
}

TEST(SysrofText, RoomKeepsOnlyWhatWasRenderedAfterEarlierText) {
    OutStream out;
    out.write("before\n");
    // Reserves room after "before\n"; end_text then keeps the text up to p and drops the unused
    // rest.
    char* p = text_room(out, 100);
    p = put_line_record(p, 0x20, 7);
    end_text(out, p);
    end_text(out, text_room(out, 50));  // room left unused adds nothing
    EXPECT_EQ(out.text, "before\n0x00000020     7\n");
}

}  // namespace
}  // namespace kestrix::sysrof
