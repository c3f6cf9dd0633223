// The units of ".debug_line" read on several threads give the output of
// one pass over them in order: the line file, the console, the line count
// and how the pass ended, byte for byte, whatever the units' sizes and
// wherever a unit stops the pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "elf/line/debug_line.h"
#include "elf/container/elf_sections.h"
#include "support/elf_builder.h"
#include "support/elf_run.h"
#include "support/line_program_builder.h"

namespace kestrix::elf {
namespace {

using testing::ByteWriter;
using testing::ElfBuilder;
using testing::ElfRun;
using testing::LineUnitBuilder;

struct LinePass {
    std::string line_file;
    std::string console;
    std::uint32_t lines = 0;
    std::string end;
};

LinePass read_lines(const std::vector<std::uint8_t>& section, bool traced, bool standard, std::uint32_t threads) {
    ElfBuilder b;
    b.add_section(".debug_line", section);
    ElfRun r(b.build(), traced);
    if (standard) r.rules = ReadingRules::standard();
    EXPECT_TRUE(r.read_sections());
    if (standard) r.file.byte_order = ByteOrder::little;
    const PassEnd end = read_debug_line(r.elf, threads);
    return {r.line_text(), r.console.text, r.run.line_count, describe_pass_end(end)};
}

// Reads the section with one thread and with 2, 3 and 8, plain and traced,
// and expects the same every time; returns the one-thread traced pass.
LinePass expect_same_on_threads(const std::vector<std::uint8_t>& section, const std::string& what,
                                bool standard = false) {
    LinePass traced;
    for (bool trace : {false, true}) {
        const LinePass one = read_lines(section, trace, standard, 1);
        for (std::uint32_t threads : {2u, 3u, 8u}) {
            const LinePass many = read_lines(section, trace, standard, threads);
            const std::string where = what + (trace ? " traced" : "") + " on " + std::to_string(threads) + " threads";
            EXPECT_TRUE(one.line_file == many.line_file) << where;
            EXPECT_TRUE(one.console == many.console) << where;
            EXPECT_EQ(one.lines, many.lines) << where;
            EXPECT_EQ(one.end, many.end) << where;
        }
        if (trace) traced = one;
    }
    return traced;
}

// A unit of one file, "f<number>.c", with `rows` rows.
LineUnitBuilder unit_of(int number, int rows, bool little_endian = false) {
    LineUnitBuilder u;
    u.little_endian = little_endian;
    u.file(std::string("f").append(std::to_string(number)).append(".c")).set_address(0x1000u * static_cast<unsigned>(number));
    for (int row = 0; row < rows; ++row) u.special(static_cast<std::uint8_t>(10 + row % 200));
    u.end_sequence();
    return u;
}

void append(ByteWriter& section, const LineUnitBuilder& unit) { section.append(unit.build()); }

// Small units finish ahead of their turn and wait as buffers; the traced
// one of 100000 rows in the middle is more than a worker buffers before it
// waits for its turn, and is written as it goes.
TEST(LineUnitWorkers, UnitsOfEverySizeAreWrittenInOrder) {
    ByteWriter section;
    for (int u = 0; u < 40; ++u) append(section, unit_of(u, u == 20 ? 100000 : u % 7 * 30));
    const LinePass pass = expect_same_on_threads(section.bytes, "mixed sizes");
    EXPECT_EQ(pass.end, "done");
    EXPECT_GT(pass.line_file.size(), std::size_t{5} << 20);
    EXPECT_LT(pass.line_file.find("f19.c"), pass.line_file.find("f20.c"));
    EXPECT_LT(pass.line_file.find("f20.c"), pass.line_file.find("f21.c"));
    EXPECT_NE(pass.line_file.find("Section [ 39]"), std::string::npos);
}

// A unit whose program would begin outside it stops the pass: the units
// after it, read ahead on other threads, write nothing. So does a last
// unit that runs past the section.
TEST(LineUnitWorkers, ThePassStopsAtTheSameUnit) {
    ByteWriter stops_in_the_middle;
    for (int u = 0; u < 30; ++u) {
        LineUnitBuilder unit = unit_of(u, 50);
        if (u == 12) unit.prologue_length = 0x7000;
        append(stops_in_the_middle, unit);
    }
    const LinePass middle = expect_same_on_threads(stops_in_the_middle.bytes, "bad prologue");
    EXPECT_NE(middle.end.find("stopped"), std::string::npos);
    EXPECT_NE(middle.line_file.find("f11.c"), std::string::npos);
    EXPECT_EQ(middle.line_file.find("f13.c"), std::string::npos);

    ByteWriter runs_past;
    for (int u = 0; u < 10; ++u) append(runs_past, unit_of(u, 20));
    LineUnitBuilder last = unit_of(10, 20);
    last.total_length = 0x100000;
    append(runs_past, last);
    const LinePass past = expect_same_on_threads(runs_past.bytes, "last unit past the section");
    EXPECT_NE(past.end.find("stopped"), std::string::npos);
    EXPECT_NE(past.line_file.find("f9.c"), std::string::npos);
}

// "-g": units of versions 2 to 5 between a unit of an unknown version and
// a 64-bit DWARF unit, both passed over by their length, and a reserved
// length that stops the pass.
TEST(LineUnitWorkers, StandardUnitsOfEveryKindAreReadAlike) {
    ByteWriter section;
    section.little_endian = true;
    for (int u = 0; u < 12; ++u) {
        LineUnitBuilder unit = unit_of(u, 40 + u, true);
        unit.version = static_cast<std::uint16_t>(2 + u % 3);
        append(section, unit);
        if (u == 3) {
            LineUnitBuilder unknown = unit_of(100, 5, true);
            unknown.version = 9;
            append(section, unknown);
        }
        if (u == 6) section.number(0xffffffff, 4).number(8, 8).fill(8, 0x01);  // 64-bit DWARF
    }
    const LinePass done = expect_same_on_threads(section.bytes, "standard units", true);
    EXPECT_EQ(done.end, "done");
    EXPECT_NE(done.line_file.find("f11.c"), std::string::npos);

    section.number(0xfffffff5, 4).fill(16, 0);
    append(section, unit_of(50, 5, true));
    const LinePass reserved = expect_same_on_threads(section.bytes, "reserved length", true);
    EXPECT_NE(reserved.end.find("stopped"), std::string::npos);
    EXPECT_EQ(reserved.line_file.find("f50.c"), std::string::npos);
}

}  // namespace
}  // namespace kestrix::elf
