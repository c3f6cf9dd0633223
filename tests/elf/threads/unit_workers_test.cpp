// The units of ".debug_info" walked on several threads give the output of
// one walk over them in order: both files, the console and the counters,
// byte for byte, whatever the units' sizes and however the pass ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/converters.h"
#include "elf/dwarf/dwarf_codes.h"
#include "support/conversion.h"
#include "support/dwarf_module.h"
#include "support/seed_modules.h"

namespace kestrix::elf {
namespace {

using namespace testing;  // the module builders

void expect_same(const Conversion& one, const Conversion& many, const std::string& what) {
    EXPECT_EQ(one.ok, many.ok) << what;
    EXPECT_TRUE(one.symbol_file == many.symbol_file) << what;
    EXPECT_TRUE(one.line_file == many.line_file) << what;
    EXPECT_TRUE(one.console == many.console) << what;
    EXPECT_EQ(one.notices, many.notices) << what;
    EXPECT_EQ(one.symbols, many.symbols) << what;
    EXPECT_EQ(one.lines, many.lines) << what;
}

// Converts with one thread and with 2, 3 and 8, plain and traced, and
// expects the same every time; returns the one-thread plain conversion.
Conversion expect_same_on_threads(const std::vector<std::uint8_t>& bytes, const std::string& what,
                                  bool standard = false, bool traced_too = true) {
    Conversion plain;
    for (bool trace : {false, true}) {
        if (trace && !traced_too) break;
        const Conversion one = convert_bytes(convert_elf, bytes, trace, standard, 1);
        for (std::uint32_t threads : {2u, 3u, 8u})
            expect_same(one, convert_bytes(convert_elf, bytes, trace, standard, threads),
                        what + (trace ? " traced" : "") + " on " + std::to_string(threads) + " threads");
        if (!trace) plain = one;
    }
    return plain;
}

// Units of `variables[i]` variables each, every variable of a structure of
// `members` integer members. A structure of more than 256 members overflows
// the table, and every variable of it puts a line on the console.
std::vector<std::uint8_t> units_of(const std::vector<int>& variables, int members) {
    DwarfBuilder d;
    declare_common(d);
    for (std::size_t u = 0; u < variables.size(); ++u) {
        d.begin_unit();
        d.entry(A_UNIT).string(std::string("unit").append(std::to_string(u)).append(".c")).addr(0x1000).addr(0x2000);
        const auto int_type = static_cast<std::uint32_t>(d.entry_offset());
        d.entry(A_BASE).string("int").data1(4).data1(5);
        const auto record = static_cast<std::uint32_t>(d.entry_offset());
        d.entry(A_STRUCT).string("record").data1(static_cast<std::uint8_t>(members));
        for (int m = 0; m < members; ++m)
            d.entry(A_MEMBER).string(std::string("m").append(std::to_string(m))).ref(int_type).block1(op_plus_uconst(4 * m));
        d.null_entry();
        for (int v = 0; v < variables[u]; ++v)
            d.entry(A_VAR)
                .string(std::string("u").append(std::to_string(u)).append("_v").append(std::to_string(v)))
                .flag(1)
                .ref(record)
                .block1(op_addr(0x10000 + 0x100 * v));
        d.end_unit();
    }
    return d.build_elf();
}

TEST(UnitWorkers, SmallModulesOfEveryKindGiveTheSameOutput) {
    for (const Seed& seed : seed_modules()) {
        if (seed.target != "elf") continue;
        expect_same_on_threads(std::vector<std::uint8_t>(seed.bytes.begin(), seed.bytes.end()), seed.name);
    }
    for (const Seed& seed : standard_seed_modules())
        expect_same_on_threads(std::vector<std::uint8_t>(seed.bytes.begin(), seed.bytes.end()), seed.name, true);
}

// Units of very different sizes: small ones finish ahead of their turn and
// wait as buffers; the 7 MB one in the middle is more than a worker
// buffers before it waits for its turn, and is written as it goes.
TEST(UnitWorkers, UnitsOfEverySizeAreWrittenInOrder) {
    std::vector<int> variables;
    for (int u = 0; u < 40; ++u) variables.push_back(u % 7 == 0 ? 0 : u % 5);
    variables[20] = 14000;
    const Conversion c = expect_same_on_threads(units_of(variables, 2), "mixed sizes");
    EXPECT_GT(c.symbol_file.size(), std::size_t{6} << 20);
    EXPECT_LT(c.symbol_file.find("u19_v"), c.symbol_file.find("u20_v0"));
    EXPECT_LT(c.symbol_file.find("u20_v7999"), c.symbol_file.find("u21_v"));
}

// Every variable of a structure of 300 members puts the table's overflow
// line on the console: the lines come in the order of their units.
TEST(UnitWorkers, ConsoleLinesOfTheUnitsKeepTheirOrder) {
    const Conversion c = expect_same_on_threads(units_of({3, 1, 0, 2, 5, 1}, 300), "overflowing tables");
    EXPECT_NE(c.console.find("Struct Symbol Table heep over flow !!"), std::string::npos);
    EXPECT_EQ(c.symbols, 3u + 1 + 2 + 5 + 1 + 6);  // the variables and the six units
}

// The same under "-g": each variable's walk ends at the full table, and
// the one overflow line and the notice count the variables of all units,
// naming the first in unit order.
TEST(UnitWorkers, TableFullCutsAreCountedInUnitOrder) {
    const Conversion c = expect_same_on_threads(units_of({0, 3, 1, 0, 2, 5, 1}, 300), "full tables, -g", true);
    EXPECT_EQ(c.console, "Struct Symbol Table heep over flow !!\n");
    EXPECT_EQ(c.notices, std::vector<std::string>{"Struct table full: members past entry 255 not written for 12 "
                                                  "symbols (first: u1_v0)"});
}

// 1000 units whose declarations begin one declaration further into the
// same list: the reading of declarations is bounded over all units in
// order, and the pass stops at the same unit on any number of threads.
// (Traced, declarations are not kept, and the reading is not bounded.)
TEST(UnitWorkers, ThePassStopsAtTheSameUnit) {
    const int count = 1000;
    DwarfBuilder d;
    for (int i = 0; i < count; ++i) d.declare(1, DW_TAG_variable, false, {{DW_AT_name, DW_FORM_string}});
    d.end_abbrevs();
    for (int i = 0; i < count; ++i) {
        d.begin_unit(static_cast<std::uint32_t>(7 * i));
        d.entry(1).string(std::string("v").append(std::to_string(i)));
        d.end_unit();
    }
    const Conversion c = expect_same_on_threads(d.build_elf(), "bounded declarations", false, false);
    EXPECT_GT(c.symbols, 0u);
    EXPECT_LT(c.symbols, static_cast<unsigned long>(count));
}

// Units that come back to three shared declaration lists, between units
// with lists of their own: only the shared lists are kept, and every unit
// reads the declarations it names on any number of threads.
TEST(UnitWorkers, SharedAndOwnDeclarationListsAreReadAlike) {
    DwarfBuilder d;
    std::vector<std::uint32_t> lists;
    for (int list = 0; list < 40; ++list) {
        lists.push_back(static_cast<std::uint32_t>(d.abbrev.size()));
        // Each list names its variables' attribute differently: a unit read
        // with another unit's list would write other names.
        for (int code = 1; code <= 3; ++code)
            d.declare(static_cast<std::uint32_t>(code), DW_TAG_variable, false,
                      {{DW_AT_name, DW_FORM_string}, {list % 2 ? DW_AT_producer : DW_AT_name, DW_FORM_string}});
        d.end_abbrevs();
    }
    for (int i = 0; i < 300; ++i) {
        // Every eighth unit has a list of its own (lists 3 to 39, once each).
        d.begin_unit(lists[i % 8 == 7 ? static_cast<std::size_t>(3 + i / 8) : static_cast<std::size_t>(i % 3)]);
        d.entry(1).string(std::string("v").append(std::to_string(i))).string("second");
        d.end_unit();
    }
    const Conversion c = expect_same_on_threads(d.build_elf(), "shared and own lists");
    EXPECT_EQ(c.symbols, 300u);
}

// Without ".debug_abbrev" (renamed) the pass stops at its first unit.
TEST(UnitWorkers, NoDeclarationsStopTheFirstUnit) {
    DwarfBuilder d;
    declare_common(d);
    for (int u = 0; u < 3; ++u) {
        d.begin_unit();
        d.entry(A_UNIT).string("a.c").addr(0x1000).addr(0x2000);
        d.end_unit();
    }
    ElfBuilder elf = d.elf_parts();
    for (ElfSectionSpec& section : elf.sections)
        if (section.name == ".debug_abbrev") section.name = ".debug_abbrex";
    const Conversion c = expect_same_on_threads(elf.build(), "no .debug_abbrev");
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.symbols, 0u);
}

}  // namespace
}  // namespace kestrix::elf
