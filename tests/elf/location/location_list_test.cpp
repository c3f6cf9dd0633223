/*
 * These tests cover reading DWARF location lists from a ".debug_loc" section. ByteWriter lays out
 * big-endian entries, and ListRead copies them behind a few bytes of padding and points section 1
 * of a hand-built file at them. read_location_list then fills the FlocRows table and moves the
 * shared ByteCursor. Each test checks the rows, where the cursor stopped and the traced text. The
 * ReadDebugLoc tests build a whole ELF file with ElfBuilder, call read_sections first and then
 * read_debug_loc, which traces each list in turn.
 */
#include "elf/location/location_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "elf/location/debug_loc.h"
#include "elf/container/elf_sections.h"
#include "support/byte_writer.h"
#include "support/elf_builder.h"
#include "support/elf_run.h"

namespace kestrix::elf {
namespace {

using testing::ByteWriter;
using testing::ElfBuilder;
using testing::ElfRun;

// A list entry: begin, end (4 bytes each), the expression's length byte
// and the expression.
void add_entry(ByteWriter& w, std::uint32_t begin, std::uint32_t end, const std::vector<std::uint8_t>& expr) {
    // The length goes in one byte, so an expression longer than 255 bytes would have its length
    // truncated. The test below uses 129, which still fits.
    w.be32(begin).be32(end).u8(static_cast<std::uint8_t>(expr.size())).append(expr);
}

// Two zero addresses, eight bytes in all, close a list. An entry with begin 0 but a non-zero end
// is still an ordinary entry.
void add_end(ByteWriter& w) { w.be32(0).be32(0); }

// Bytes before ".debug_loc" in the input of ListRead: a section at offset 0
// would overlay the ELF header and is not read.
constexpr std::uint32_t loc_start = 4;

std::vector<std::uint8_t> after_padding(const ByteWriter& loc) {
    // The padding bytes stay zero, and the section bytes start at loc_start.
    std::vector<std::uint8_t> bytes(loc_start + loc.size(), 0);
    std::copy(loc.bytes.begin(), loc.bytes.end(), bytes.begin() + loc_start);
    return bytes;
}

// Reads the list at `offset` of a ".debug_loc" laid out near the start of
// the input, on an SH target with 4-byte addresses.
struct ListRead {
    ElfRun r;
    FlocRows rows{};
    ByteCursor cursor;
    ListRead(const ByteWriter& loc, bool tracing, std::uint32_t base = 0, std::uint32_t offset = 0,
             bool need_end = true)
        : r(after_padding(loc), tracing) {
        r.file.register_machine = 42;  // SH: e_machine, as the plain reading takes it
        // Entry 0 of the section table is left empty. Only entry 1 describes ".debug_loc".
        r.file.section_table.resize(2);
        r.file.section_table[1].sh_offset = loc_start;
        r.file.section_table[1].sh_size = static_cast<std::uint32_t>(loc.size());
        r.file.sections[DebugSection::loc] = section_window(r.file, 1);
        // The cursor must be made after the section window is set, since it is built from that
        // window.
        cursor = location_list_cursor(r.file, offset);
        read_location_list(r.elf, file_encoding(r.file), &r.files.symbol_file, base, &rows, cursor, need_end);
    }
};

std::size_t lines_in(const std::string& text) {
    std::size_t n = 0;
    // Each traced entry ends in exactly one newline, so this count equals the number of traced
    // entries.
    for (char c : text) n += c == '\n';
    return n;
}

TEST(ReadLocationList, RowsTakeRangesWithTheBaseAndTheRecordLeftByTheExpression) {
    ByteWriter loc;
    add_entry(loc, 0x10, 0x20, {0x7F, 0x04, 0x06});  // DW_OP_breg15 4; DW_OP_deref writes nothing
    add_entry(loc, 0x20, 0x30, {0x35});              // DW_OP_lit5 writes nothing: the record carries on
    add_entry(loc, 0x30, 0x40, {0x91, 0x78});        // DW_OP_fbreg -8
    add_end(loc);
    ListRead l(loc, true, 0x1000);
    EXPECT_EQ(l.cursor.position(), loc_start + loc.size());
    // The table is indexed as [column][row]. The columns are begin plus base, end plus base,
    // operation code and operand.
    const std::uint32_t expected[4][4] = {
        {0x1010, 0x1020, 0x1030, 0},
        {0x1020, 0x1030, 0x1040, 0},
        {0x7F, 0x7F, 0x91, 0},
        {4, 4, static_cast<std::uint32_t>(-8), 0},
    };
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) EXPECT_EQ(l.rows[column][row], expected[column][row]) << column << " " << row;
    // Each offset is taken from the section start. The first entry takes 4+4+1+3 = 12 bytes, so
    // the second starts at 0x000C. The second takes 4+4+1+1 = 10 more, so the third starts at
    // 0x0016.
    EXPECT_EQ(l.r.symbol_text(),
              "/[0x0000] beginning[0x00001010] ending[0x00001020] DW_OP_bregn(0x7F)[4]   @(.4+R15)"
              "DW_OP_deref(0x6)       \n"
              "/[0x000C] beginning[0x00001020] ending[0x00001030] DW_OP_lit5(0x35)        \n"
              "/[0x0016] beginning[0x00001030] ending[0x00001040] DW_OP_fbreg(-8)       @(.-8+FB)\n");
    // With tracing on, the console gets the same text as the symbol file.
    EXPECT_EQ(l.r.console.text, l.r.symbol_text());
}

TEST(ReadLocationList, FiftyEntriesFillFortyEightRowsAndTraceAll) {
    ByteWriter loc;
    for (std::uint32_t i = 0; i < 50; ++i) add_entry(loc, 2 * i + 1, 2 * i + 2, {static_cast<std::uint8_t>(0x50 + i % 16)});
    add_end(loc);
    ListRead l(loc, true);
    EXPECT_EQ(lines_in(l.r.symbol_text()), 50u);
    // FlocRows holds 48 rows, and all 50 entries are still traced. Row 47 starts at 2*47+1 = 95,
    // and its code is 0x50 + 47%16 = 0x5F.
    EXPECT_EQ(l.rows[0][47], 95u);
    EXPECT_EQ(l.rows[2][47], 0x50u + 47 % 16);
    EXPECT_EQ(l.cursor.position(), loc_start + loc.size());
}

TEST(ReadLocationList, ClosingEntryFirstLeavesRowsEmpty) {
    ByteWriter loc;
    add_end(loc);
    add_entry(loc, 1, 2, {0x50});
    ListRead l(loc, true);
    // The cursor has read only the eight bytes of the closing entry. The entry after it is never
    // reached.
    EXPECT_EQ(l.cursor.position(), loc_start + 8u);
    EXPECT_EQ(l.rows, FlocRows{});
    EXPECT_EQ(l.r.symbol_text(), "");
}

TEST(ReadLocationList, AnEntryWithNothingWrittenBeforeItGivesCodeAndOperandZero) {
    ByteWriter loc;
    add_entry(loc, 4, 8, {0x06});  // DW_OP_deref
    add_end(loc);
    ListRead l(loc, false);
    EXPECT_EQ(l.rows[0][0], 4u);
    // With no earlier record, both the code and the operand stay at zero.
    EXPECT_EQ(l.rows[2][0], 0u);
    EXPECT_EQ(l.rows[3][0], 0u);
}

TEST(ReadLocationList, ValueOperationsGiveTheirCodeAndValue) {
    ByteWriter loc;
    // The four operand bytes are big-endian, so they read as 0x4000.
    add_entry(loc, 4, 8, {0x03, 0x00, 0x00, 0x40, 0x00});  // DW_OP_addr 0x4000
    add_end(loc);
    ListRead l(loc, false);
    EXPECT_EQ(l.rows[2][0], 0x03u);
    EXPECT_EQ(l.rows[3][0], 0x4000u);
}

TEST(ReadLocationList, LengthsOf128AndMoreAreReadAsUnsigned) {
    ByteWriter loc;
    std::vector<std::uint8_t> expr(129, 0x96);  // DW_OP_nop
    expr[128] = 0x55;                            // DW_OP_reg5 last
    add_entry(loc, 1, 2, expr);
    add_end(loc);
    ListRead l(loc, true);
    EXPECT_EQ(l.cursor.position(), loc_start + loc.size());
    // Only the last operation, 0x55, sets the row's code.
    EXPECT_EQ(l.rows[2][0], 0x55u);
    EXPECT_EQ(lines_in(l.r.symbol_text()), 1u);
    // The operation texts are cut at 1022 characters.
    const std::string& line = l.r.symbol_text();
    const std::size_t prefix = line.find("DW_OP_nop");
    // The text from the first "DW_OP_nop" to the end is 1022 characters plus the closing newline.
    EXPECT_EQ(line.size() - prefix, 1022u + 1);
}

TEST(ReadLocationList, ListWithoutClosingEntryEndsWithTheSection) {
    ByteWriter loc;
    add_entry(loc, 1, 2, {0x50});
    add_entry(loc, 3, 4, {0x7F});  // its offset is cut off by the end
    ListRead l(loc, true);
    // Both entries are complete. Trying to read a closing entry past the end makes the cursor fail
    // and leaves it at the end of the section.
    EXPECT_TRUE(l.cursor.failed());
    EXPECT_EQ(l.cursor.position(), loc_start + loc.size());
    EXPECT_EQ(lines_in(l.r.symbol_text()), 2u);
    EXPECT_EQ(l.rows[0][1], 3u);
}

TEST(ReadLocationList, WithoutTraceReadingStopsOnceTheRowsAreFull) {
    ByteWriter loc;
    for (std::uint32_t i = 0; i < 60; ++i) add_entry(loc, i + 1, i + 2, {0x50});
    add_end(loc);
    // With need_end false and tracing off, reading stops once all 48 rows are filled, before the
    // closing entry.
    ListRead l(loc, false, 0, 0, false);
    EXPECT_EQ(l.rows[0][47], 48u);
    EXPECT_LT(l.cursor.position(), loc_start + loc.size());
}

TEST(ReadLocationList, WithoutDebugLocNothingIsRead) {
    // This file has no ".debug_loc" window set, so the list cursor has nothing to read.
    ElfRun r({0, 0, 0, 1, 0, 0, 0, 2, 1, 0x50}, true);
    ByteCursor cursor = location_list_cursor(r.file, 0);
    FlocRows rows{};
    read_location_list(r.elf, file_encoding(r.file), &r.files.symbol_file, 0, &rows, cursor, true);
    EXPECT_EQ(rows, FlocRows{});
    EXPECT_EQ(r.symbol_text(), "");
}

// ".debug_loc" in a real ELF file: the pass traces each list and records
// where the section begins.
std::vector<std::uint8_t> elf_with_loc(const ByteWriter& loc) {
    // The 3 bytes of ".text" come before ".debug_loc", which moves the start of ".debug_loc" by 3.
    ElfBuilder b;
    b.add_section(".text", {1, 2, 3});
    b.add_section(".debug_loc", loc.bytes);
    return b.build();
}

TEST(ReadDebugLoc, TracesEveryListAndRecordsTheSectionStart) {
    ByteWriter loc;
    add_entry(loc, 0, 4, {0x5F});
    add_end(loc);
    add_entry(loc, 8, 12, {0x91, 0x04});
    add_end(loc);
    ElfRun r(elf_with_loc(loc), true);
    // read_debug_loc needs the section windows that read_sections sets up.
    ASSERT_TRUE(r.read_sections());
    const std::size_t before = r.symbol_text().size();
    read_debug_loc(r.elf);
    EXPECT_TRUE(debug_loc_present(r.file));
    // The 52-byte ELF32 header and the 3 bytes of ".text" come first, so the section begins at 55.
    EXPECT_EQ(r.file.sections[DebugSection::loc].begin, 52u + 3);
    // The second list starts at section offset 10 + 8 = 18, which is 0x0012. Each list gets the
    // next "Section[n]" heading.
    EXPECT_EQ(r.symbol_text().substr(before),
              "/.debug_loc Section[0]\n"
              "/[0x0000] beginning[0x00000000] ending[0x00000004] DW_OP_regn(0x5F)        R15\n"
              "/.debug_loc Section[1]\n"
              "/[0x0012] beginning[0x00000008] ending[0x0000000C] DW_OP_fbreg(4)       @(.4+FB)\n");
}

TEST(ReadDebugLoc, ALastListWithoutClosingEntryEndsWithTheSection) {
    ByteWriter loc;
    add_entry(loc, 0, 4, {0x5F});
    ElfRun r(elf_with_loc(loc), true);  // the section names follow it in the file
    ASSERT_TRUE(r.read_sections());
    const std::size_t before = r.symbol_text().size();
    read_debug_loc(r.elf);
    // Only the one entry is traced, even though other bytes follow the section in the file.
    EXPECT_EQ(r.symbol_text().substr(before),
              "/.debug_loc Section[0]\n"
              "/[0x0000] beginning[0x00000000] ending[0x00000004] DW_OP_regn(0x5F)        R15\n");
}

TEST(ReadDebugLoc, WithoutTraceOnlyTheStartIsRecorded) {
    ByteWriter loc;
    add_entry(loc, 0, 4, {0x5F});
    add_end(loc);
    ElfRun r(elf_with_loc(loc), false);
    ASSERT_TRUE(r.read_sections());
    read_debug_loc(r.elf);
    EXPECT_TRUE(debug_loc_present(r.file));
    EXPECT_EQ(r.file.sections[DebugSection::loc].begin, 55u);
    EXPECT_EQ(r.symbol_text(), "");
}

TEST(ReadDebugLoc, AZeroAddressSizeDoesNotStallTheWalk) {
    ByteWriter loc;
    loc.u8(0).u8(0).u8(0);
    ElfRun r(elf_with_loc(loc), true);
    ASSERT_TRUE(r.read_sections());
    // With an address size of 0, each read takes no bytes. The walk must still advance through the
    // three bytes, so the test checks that it ends after the first heading.
    r.file.address_size = 0;
    read_debug_loc(r.elf);
    EXPECT_NE(r.symbol_text().find("/.debug_loc Section[0]\n"), std::string::npos);
    EXPECT_EQ(r.symbol_text().find("/.debug_loc Section[1]\n"), std::string::npos);
}

}  // namespace
}  // namespace kestrix::elf
