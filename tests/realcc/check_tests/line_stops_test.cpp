// Where the checker expects a debugger to stop, from line tables written
// the way llvm-dwarfdump --debug-line -v prints them.
#include "line_stops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace realcc {
namespace {

// A version 3 table of a.c (file 1) and b.h (file 2), then a version 5
// table whose file 0 is c.c. Comments after '#' are not part of the dump.
constexpr char tables_text[] = R"(
debug_line[0x00000000]
Line table prologue:
         version: 3
file_names[  1]:
           name: "a.c"
      dir_index: 0
file_names[  2]:
           name: "b.h"
      dir_index: 0

            Address            Line   Column File   ISA Discriminator Flags
            ------------------ ------ ------ ------ --- ------------- -------------
0x0000002a: 00 DW_LNE_set_address (0x00001000)
0x00000031: 01 DW_LNS_copy
            0x0000000000001000     10      0      1   0             0  is_stmt
0x00000032: 21 address += 4,  line += 1
            0x0000000000001004     11      0      1   0             0
            0x0000000000001008     11      0      1   0             0  is_stmt
            0x000000000000100c     10      0      1   0             0
            0x0000000000001010     12      0      1   0             0
            0x0000000000001012     12      0      1   0             0
            0x0000000000001013      0      0      1   0             0  is_stmt
            0x0000000000001014  10000      0      1   0             0  is_stmt
0x00000040: 04 DW_LNS_set_file (2)
            0x0000000000001018      3      0      2   0             0  is_stmt
0x00000044: 04 DW_LNS_set_file (1)
            0x000000000000101c     10      0      1   0             0  is_stmt
0x00000046: 04 DW_LNS_set_file (1)
            0x000000000000101e     10      0      1   0             0  is_stmt
0x00000048: 00 DW_LNE_end_sequence
            0x0000000000001020     10      0      1   0             0  is_stmt end_sequence
0x0000004b: 00 DW_LNE_set_address (0x00000000)
            0x0000000000000000     20      0      1   0             0  is_stmt
            0x0000000000000008     20      0      1   0             0  is_stmt end_sequence
            0x0000000000002000     30      0      1   0             0  is_stmt

debug_line[0x00000060]
Line table prologue:
         version: 5
file_names[  0]:
           name: "/src/c.c"
      dir_index: 0

            Address            Line   Column File   ISA Discriminator Flags
            ------------------ ------ ------ ------ --- ------------- -------------
            0x0000000000003000      5      0      0   0             0  is_stmt
            0x0000000000003004      6      0      0   0             0  is_stmt
            0x0000000000003008      6      0      0   0             0  is_stmt end_sequence
)";

using Stop = std::tuple<std::string, std::uint64_t, std::uint64_t>;

std::vector<Stop> stops_of(const LineStops& s) {
    std::vector<Stop> stops;
    for (const auto& stop : s.stops) stops.emplace_back(stop.file, stop.line, stop.address);
    return stops;
}

TEST(LineStops, OneRecordPerLineAndGroupAtItsFirstStatement) {
    const LineStops s = derive_line_stops(parse_line_tables(tables_text), {plain_line_limit, {}});
    const std::vector<Stop> expected = {
        // Line 10: its is_stmt row; 11: its is_stmt row, not the lower one
        // without; 12: no is_stmt row, so its lowest; lines 0 and (in the
        // plain reading) 10000 none.
        {"a.c", 10, 0x1000}, {"a.c", 11, 0x1008}, {"a.c", 12, 0x1010},
        // DW_LNS_set_file ends a group, even back to an earlier file or to
        // the file it names already; the end of the sequence is no row of
        // line 10.
        {"b.h", 3, 0x1018}, {"a.c", 10, 0x101C}, {"a.c", 10, 0x101E},
        // The sequence at address 0 is discarded code; rows after the last
        // end of a sequence are never written out.
        {"c.c", 5, 0x3000}, {"c.c", 6, 0x3004},
    };
    EXPECT_EQ(stops_of(s), expected);
    EXPECT_EQ(s.sequence_ends, (std::set<std::uint64_t>{0x1020, 0x8, 0x3008}));
    ASSERT_EQ(s.discarded.size(), 1u);
    EXPECT_TRUE(within(s.discarded, 0x4));
    EXPECT_FALSE(within(s.discarded, 0x8));
    EXPECT_EQ(s.row_addresses.at({"a.c", 10}), (std::set<std::uint64_t>{0x1000, 0x100C, 0x101C, 0x101E}));
}

// Under "-g" every line number is written; a sequence at 0 is code when a
// code section covers 0, and discarded code only when none does.
TEST(LineStops, LineLimitAndCodeAtZeroFollowTheRules) {
    struct Case {
        const char* what;
        std::uint64_t line_limit;
        bool code_at_zero;        // besides the code at 0x1000
        std::vector<Stop> added;  // to the plain reading's stops
    } cases[] = {
        {"-g, code elsewhere", every_line, false, {{"a.c", 10000, 0x1014}}},
        {"-g, code at 0", every_line, true, {{"a.c", 10000, 0x1014}, {"a.c", 20, 0x0}}},
        {"plain, code at 0", plain_line_limit, true, {{"a.c", 20, 0x0}}},
    };
    const std::vector<Stop> plain = stops_of(derive_line_stops(parse_line_tables(tables_text), {plain_line_limit, {}}));
    for (const Case& c : cases) {
        LineFileRules rules{c.line_limit, {{0x1000, 0x1100}}};
        if (c.code_at_zero) rules.code.push_back({0, 0x10});
        const LineStops s = derive_line_stops(parse_line_tables(tables_text), rules);
        std::vector<Stop> expected = plain;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        std::vector<Stop> got = stops_of(s);
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << c.what;
        EXPECT_EQ(s.discarded.size(), c.code_at_zero ? 0u : 1u) << c.what;
    }
}

}  // namespace
}  // namespace realcc
