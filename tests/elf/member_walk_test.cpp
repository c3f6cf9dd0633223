// The member walk at the table's bounds: structures used side by side so
// often that writing every use would never end (each must convert well
// within a second, also in the sanitizer build), and the standard
// reading's end of a symbol's walk at a full table. Every expectation is
// worked out from the shape of the module and the table of 256 entries.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/member_walk_modules.h"

namespace kestrix::elf {
namespace {

using namespace testing;  // the module builders

constexpr std::size_t table_entries = 256;
const std::string overflow_line = "Struct Symbol Table heep over flow !!\n";

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// The conversion of a module of its dialect, which must take well under a
// second.
Converted convert_quickly(const DwarfBuilder& d, WalkDialect dialect) {
    const auto start = std::chrono::steady_clock::now();
    Converted c = convert_walk_module(d, dialect);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    return c;
}

const char* reading(WalkDialect dialect) { return dialect == WalkDialect::standard ? "-g" : "plain"; }

// v of struct wide { struct ints m0 ... m9999; }, each struct ints { int
// i0 ... i9999; }. Under m0, the table fills: v, m0 and i0 to i253 take
// the 256 entries.
TEST(MemberWalk, WideStructureOfWideStructures) {
    constexpr unsigned n = 10000;
    for (WalkDialect dialect : {WalkDialect::plain, WalkDialect::standard}) {
        SCOPED_TRACE(reading(dialect));
        Converted c = convert_quickly(wide_structure_module(dialect, n), dialect);
        ASSERT_EQ(c.records.size(), 1 + table_entries);  // the unit, then v's table
        expect_fields(c.records[1], {{"name", "v"}, {"kind", "STRUCT "}, {"struct_len", std::to_string(4 * n * n)}});
        expect_fields(c.records[2], {{"name", "m0"}, {"nest", "1"}, {"location", "0x0"},
                                     {"struct_len", std::to_string(4 * n)}});
        for (std::size_t i = 0; i < 253; ++i)
            expect_fields(c.records[3 + i], {{"name", std::string("i").append(std::to_string(i))}, {"nest", "2"}, {"location", hex(4 * i)}});
        const std::string& console = c.run->console.text;
        if (dialect == WalkDialect::standard) {
            // i254 ends the walk: i253 keeps the last entry, one line says
            // so, and the notice names v.
            expect_fields(c.records[256], {{"index", "255"}, {"name", "i253"}, {"nest", "2"}, {"location", "0x3F4"}});
            EXPECT_EQ(console, overflow_line);
            EXPECT_EQ(c.run->run.notices,
                      std::vector<std::string>{"Struct table full: members past entry 255 not written for 1 symbol (v)"});
        } else {
            // Every member past the table's end goes into its last entry,
            // with a line each: i254 to i9999 under m0; m1, and ints under
            // it again, whose members i0 to i252 had entries of their own
            // (i253 went through the last entry already); then m2 to m9999,
            // ints not walked again: all its members went through the last
            // entry while the table was full. m9999 stays there.
            EXPECT_EQ(count_of(console, overflow_line), (n - 254) + 1 + 253 + (n - 2));
            EXPECT_EQ(count_of(console, "\n"), count_of(console, overflow_line));
            expect_fields(c.records[256], {{"index", "255"}, {"name", "m9999"}, {"nest", "1"},
                                           {"location", hex(4ull * n * 9999)}});
            EXPECT_TRUE(c.run->run.notices.empty());
        }
    }
}

// The members of `chain` of struct A30 in the order the walk meets them
// (each member's own members directly after it), as (name, nest), up to
// `limit` of them: lo and hi of A30 at nest 1, each holding lo and hi of
// A29 at nest 2, down to those of A1 at nest 30.
std::vector<std::pair<std::string, std::string>> chain_members(unsigned levels, std::size_t limit) {
    std::vector<std::pair<std::string, std::string>> members;
    auto walk = [&](auto&& self, unsigned level, int nest) -> void {
        for (const char* name : {"lo", "hi"}) {
            if (members.size() == limit) return;
            members.emplace_back(name, std::to_string(nest));
            if (level > 1) self(self, level - 1, nest + 1);
        }
    };
    walk(walk, levels, 1);
    return members;
}

// A1 { unsigned char lo, hi; } and A<k> { A<k-1> lo, hi; } up to A30:
// written whole, `chain` would have 2^31 - 2 members.
TEST(MemberWalk, ChainOfStructuresHoldingTwoOfTheOneBefore) {
    constexpr unsigned levels = 30;
    for (WalkDialect dialect : {WalkDialect::plain, WalkDialect::standard}) {
        SCOPED_TRACE(reading(dialect));
        Converted c = convert_quickly(structure_chain_module(dialect, levels), dialect);
        ASSERT_EQ(c.records.size(), 1 + table_entries);
        expect_fields(c.records[1], {{"name", "chain"}, {"struct_len", std::to_string(1u << levels)}});
        const auto members = chain_members(levels, table_entries - 1);
        // The entries up to 254 hold the first members met.
        for (std::size_t i = 0; i + 1 < members.size(); ++i)
            expect_fields(c.records[2 + i], {{"name", members[i].first}, {"nest", members[i].second}});
        const std::string& console = c.run->console.text;
        if (dialect == WalkDialect::standard) {
            // The 255th member keeps the last entry; the next ends the walk.
            expect_fields(c.records[256], {{"name", members.back().first}, {"nest", members.back().second}});
            EXPECT_EQ(console, overflow_line);
            EXPECT_EQ(c.run->run.notices, std::vector<std::string>{"Struct table full: members past entry 255 not "
                                                                   "written for 1 symbol (chain)"});
        } else {
            // Past the table's end each member entry is written once more
            // (it then counts as written), and each of A1 to A29 is walked
            // again with the table full, then not again: every lo and hi is
            // written once past the end, but hi of A1, which took the last
            // entry itself, and lo of A30, whose structure is the
            // variable's own and is not walked again. The last one written
            // is lo of A29 (of type A28) under hi of A30.
            EXPECT_EQ(count_of(console, overflow_line), 2 * levels - 2);
            expect_fields(c.records[256], {{"index", "255"}, {"name", "lo"}, {"nest", "2"}, {"location", "0x0"},
                                           {"struct_len", std::to_string(1u << (levels - 2))}});
            EXPECT_TRUE(c.run->run.notices.empty());
        }
    }
}

// Symbols of a structure of 300 ints. The standard reading ends each one's
// walk at the member that finds the table full: the symbol and its first
// 255 members are written, and at the end of the pass the overflow line
// once and the notice with the number of symbols cut and the first one's
// name. The default reading writes each member past the end into the last
// entry, with a line each.
TEST(MemberWalk, FullTableEndsTheSymbolUnderTheStandardReading) {
    const struct {
        std::vector<std::string> variables;
        WalkDialect dialect;
        std::size_t overflow_lines;
        std::vector<std::string> notices;
        const char* last_member;  // in the last entry
    } cases[] = {
        {{"db"}, WalkDialect::standard, 1,
         {"Struct table full: members past entry 255 not written for 1 symbol (db)"}, "f254"},
        {{"first", "second"}, WalkDialect::standard, 1,
         {"Struct table full: members past entry 255 not written for 2 symbols (first: first)"}, "f254"},
        {{"db"}, WalkDialect::plain, 300 - 255, {}, "f299"},
        {{"first", "second"}, WalkDialect::plain, 2 * (300 - 255), {}, "f299"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(reading(k.dialect)) + " " + std::to_string(k.variables.size()));
        Converted c = convert_quickly(flat_structure_module(k.dialect, 300, k.variables), k.dialect);
        ASSERT_EQ(c.records.size(), 1 + k.variables.size() * table_entries);
        for (std::size_t v = 0; v < k.variables.size(); ++v) {
            const std::size_t first = 1 + v * table_entries;
            expect_fields(c.records[first], {{"index", "0"}, {"name", k.variables[v]}, {"struct_len", "1200"}});
            expect_fields(c.records[first + 1], {{"index", "1"}, {"name", "f0"}, {"location", "0x0"}});
            expect_fields(c.records[first + 254], {{"index", "254"}, {"name", "f253"}, {"location", "0x3F4"}});
            const std::string last = k.last_member;
            expect_fields(c.records[first + 255], {{"index", "255"}, {"name", last}, {"nest", "1"},
                                                   {"location", hex(4 * std::stoul(last.substr(1)))}});
        }
        EXPECT_EQ(count_of(c.run->console.text, overflow_line), k.overflow_lines);
        EXPECT_EQ(c.run->run.notices, k.notices);
    }
}

}  // namespace
}  // namespace kestrix::elf
