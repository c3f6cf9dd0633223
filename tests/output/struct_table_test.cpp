/*
 * Tests the struct symbol table. Entries are made on demand by entry_at and filled by hand, then
 * dump_struct_table writes each one as a record of '+ field[value]' lines between ': index[n]' and
 * '='. The tests pin down the record layout, the shortened type names, which entries are passed
 * over (those with no location and members after them, and unnamed ones), the floc rows, the
 * widest records, clearing only the entries in use, and how next_struct_entry holds at index 255.
 */
#include "output/struct_table.h"

#include <gtest/gtest.h>

#include "support/struct_records.h"

namespace kestrix {
namespace {

using testing::parse_struct_records;

// Names the entry at `index` and sets its class, then returns it so that a test can set more
// fields in one expression.
struct_symbol_entry& named(StructTable& table, int index, const char* name, std::uint32_t ident = 0) {
    struct_symbol_entry& e = entry_at(table, index);
    set_entry_text(e.name, name);
    e.ident = ident;
    return e;
}

std::string dump(StructTable& table) {
    OutStream out;
    dump_struct_table(table, out);
    return out.text;
}

// The names of the records written, in order, to check which entries the dump passes over.
std::vector<std::string> names_written(StructTable& table) {
    std::vector<std::string> names;
    for (const auto& r : parse_struct_records(dump(table))) names.push_back(r.at("name"));
    return names;
}

TEST(ClearEntry, LeavesEveryFieldAsInAFreshEntry) {
    // Every field is given a value other than its default, then clear_entry must bring the entry
    // back to a default-constructed one.
    struct_symbol_entry e;
    e.nest = 2;
    e.die_pos = 40;
    e.name = "n";
    e.typen = "int";
    e.ident = MEMBER;
    e.kind = ARRAY | BIT;
    e.ele = {1, 2, 3, 4, 5, 6, 7};
    e.external = 1;
    e.has_location = 255;
    e.location = 8;
    e.fstart = 0x100;
    e.fend = 0x200;
    e.one_byte = 4;
    e.total_byte = 16;
    e.struct_len = 12;
    e.bit_off = 3;
    e.bit_size = 5;
    e.regn = "R4";
    e.regcode = 0x54;
    e.regop1 = -8;
    e.regop2 = 1;
    for (auto& column : e.floc) column.fill(7);
    e.floc_past_first_row = true;  // as a location list's writer marks it
    ASSERT_FALSE(e == struct_symbol_entry{});
    clear_entry(e);
    EXPECT_TRUE(e == struct_symbol_entry{});
    // Without the mark only the first row can hold anything.
    for (auto& column : e.floc) column[0] = 9;
    clear_entry(e);
    EXPECT_TRUE(e == struct_symbol_entry{});
}

TEST(DumpStructTable, WritesEveryLineOfARecordInOrder) {
    StructTable table;
    struct_symbol_entry& e = named(table, 0, "buf", LOCAL_F);
    e.location = 0x10;
    e.typen = "unsigned char";
    e.kind = ARRAY | STRUCT;
    e.ele = {2, 3, 4, 0, 0, 0, 0};
    e.fstart = 0x1000;
    e.fend = 0x1FFF;
    e.one_byte = 1;
    e.total_byte = 12;
    e.struct_len = 12;
    e.regn = "@(.-12+FB)";
    e.regcode = 0x91;
    e.regop1 = -12;
    e.floc[0][0] = 0x100;
    e.floc[1][0] = 0x102;
    e.floc[2][0] = 0x7F;
    e.floc[3][0] = static_cast<std::uint32_t>(-4);
    // ele is written because kind includes ARRAY; the register lines and floc row appear because
    // regn is set, with the row's index first and -4 shown signed in the last column.
    EXPECT_EQ(dump(table),
              ": index[0]\n+ nest[0]\n+ name[buf]\n+ location[0x10]\n+ typen[Uchar]\n+ ident[LOCAL_F]\n"
              "+ kind[ARRAY STRUCT ]\n+ ele[2 3 4 0 0 0 0]\n+ fstart[0x1000]\n+ fend[0x1FFF]\n+ one_byte[1]\n"
              "+ total_byte[12]\n+ struct_len[12]\n+ regn[@(.-12+FB)]\n+ regcode[0x91]\n+ regop1[-12]\n"
              "+ regop2[0]\n+ floc[0 0x100 0x102 0x7F -4 ]\n=\n");
    EXPECT_EQ(e.typen, "Uchar");  // the entry itself takes the short form
}

TEST(DumpStructTable, BitFieldsAndClassesWithoutWords) {
    StructTable table;
    struct_symbol_entry& e = named(table, 0, "flag", 1234);
    e.kind = BIT;
    e.bit_off = 0x1D;
    e.bit_size = 3;
    e.one_byte = 4;
    // Class 1234 has no word, so ident is empty; a BIT entry shows bit_off and bit_size and leaves
    // out one_byte and total_byte.
    EXPECT_EQ(dump(table),
              ": index[0]\n+ nest[0]\n+ name[flag]\n+ location[0x0]\n+ typen[void]\n+ ident[]\n+ kind[BIT ]\n"
              "+ fstart[0x0]\n+ fend[0x0]\n+ bit_off[0x1D]\n+ bit_size[0x3]\n=\n");
}

TEST(DumpStructTable, TypeNamesAreShortenedOnlyForWholeWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"unsigned char", "Uchar"}, {"UNSIGNED CHAR", "Uchar"}, {"signed char", "char"},
        {"unsigned short", "Ushort"}, {"signed short", "short"}, {"unsigned int", "Uint"},
        {"signed int", "int"},      {"unsigned long", "Ulong"}, {"signed long", "long"},
        {"unsigned charx", "unsigned charx"}, {"unsigned long long", "Ulong"}, {"int", "int"},
        {"Signed Short", "short"},  {"unsigned  int", "unsigned  int"}, {"unsignedint", "unsignedint"},
        {"signed", "signed"},       {"unsigned", "unsigned"},           {"unsigned\tint", "unsigned\tint"},
        {"signed char\t", "char"},  {"short", "short"},
    };
    // Only whole words separated by one space are shortened: double spaces, a tab between words,
    // joined words or extra letters keep the text. Case does not matter, a trailing tab is
    // allowed, and "unsigned long long" still gives Ulong.
    for (const auto& [typen, expected] : cases) {
        StructTable table;
        named(table, 0, "x").typen = typen;
        EXPECT_EQ(parse_struct_records(dump(table))[0].at("typen"), expected) << typen;
    }
}

TEST(DumpStructTable, LocationlessEntryIsPassedOverWithItsRunOfMembers) {
    StructTable table;
    named(table, 0, "head");                       // location 0, has_location 0
    named(table, 1, "m1", MEMBER).has_location = 255;
    named(table, 2, "m2", MEMBER).location = 4;
    named(table, 3, "after", LOCAL_S).location = 0x20;
    named(table, 4, "m3", MEMBER);
    // head has location 0 and no location flag, so it is passed over together with m1 and m2, even
    // though they have locations; after has a location, and m3 follows it.
    EXPECT_EQ(names_written(table), (std::vector<std::string>{"after", "m3"}));
}

TEST(DumpStructTable, EntriesWithALocationOrWithoutMembersAfterThemAreWritten) {
    StructTable table;
    named(table, 0, "zero_but_stored").has_location = 255;
    named(table, 1, "m1", MEMBER).has_location = 255;  // a member at offset 0
    named(table, 2, "plain");                          // location 0, next is no member
    named(table, 3, "last");
    // zero_but_stored has the flag; plain and last have neither a location nor members after them,
    // so both are written.
    EXPECT_EQ(names_written(table), (std::vector<std::string>{"zero_but_stored", "m1", "plain", "last"}));
}

TEST(DumpStructTable, UnnamedEntriesAreNotWrittenButTheirMembersAre) {
    StructTable table;
    named(table, 0, "v").location = 0x8000;
    named(table, 1, "", MEMBER).location = 4;
    named(table, 2, "inner", MEMBER).location = 8;
    // The unnamed member gives no record, yet inner after it is written.
    EXPECT_EQ(names_written(table), (std::vector<std::string>{"v", "inner"}));
}

TEST(DumpStructTable, FlocRowsStopAtTheFirstEmptyRowOrAfterFortyEight) {
    StructTable table;
    struct_symbol_entry& e = named(table, 0, "v");
    e.regn = "@(.0+FB)";
    // regn is set but every floc row is empty, so no row is written.
    EXPECT_TRUE(parse_struct_records(dump(table))[0].floc.empty());
    for (int row = 0; row < floc_rows; ++row) {
        e.floc[0][row] = static_cast<std::uint32_t>(row);  // row 0 begins at 0 and ends at 1
        e.floc[1][row] = static_cast<std::uint32_t>(row + 1);
    }
    // Row 5, with begin and end both 0, is the first empty row, so rows 0 to 4 are written; row 0
    // counts although it begins at 0, because it ends at 1.
    e.floc[0][5] = 0;
    e.floc[1][5] = 0;
    EXPECT_EQ(parse_struct_records(dump(table))[0].floc.size(), 5u);
    // A nonzero end in row 5 makes every row count, up to the limit of 48.
    e.floc[1][5] = 6;
    const auto all = parse_struct_records(dump(table))[0].floc;
    ASSERT_EQ(all.size(), 48u);
    // Row 47: its index, then 0x2F, 0x30, 0 and 0 in signed form.
    EXPECT_EQ(all[47], "47 0x2F 0x30 0x0 0 ");
    e.regn.clear();  // no register: no register lines and no rows
    EXPECT_EQ(dump(table).find("floc"), std::string::npos);
    EXPECT_EQ(dump(table).find("regcode"), std::string::npos);
}

// The largest record an entry can give (texts of 1024 characters, every
// field at its widest, 48 location rows), and one with texts longer than an
// entry holds, set by hand: both are written whole, line for line alike.
TEST(DumpStructTable, WidestRecordsAreWrittenWhole) {
    for (std::size_t text_size : {entry_text_limit, 3 * entry_text_limit}) {
        StructTable table;
        struct_symbol_entry& e = entry_at(table, 0);
        e.name.assign(text_size, 'n');
        e.typen.assign(text_size, 't');
        e.regn.assign(text_size, 'r');
        e.nest = INT32_MIN;
        e.location = 0xFFFFFFFF;
        e.kind = ARRAY | POINTER | STRUCT;
        e.ele = {6, INT32_MIN, INT32_MAX, -1, 0, 1, 2};
        e.fstart = e.fend = e.regcode = 0xFFFFFFFF;
        e.one_byte = e.total_byte = e.struct_len = e.regop1 = e.regop2 = INT32_MIN;
        for (auto& column : e.floc) column.fill(0xFFFFFFFF);
        const std::string text = dump(table);
        const std::string n(text_size, 'n'), t(text_size, 't'), r(text_size, 'r');
        std::string expected = ": index[0]\n+ nest[-2147483648]\n+ name[" + n + "]\n+ location[0xFFFFFFFF]\n+ typen[" + t +
                               "]\n+ ident[]\n+ kind[ARRAY POINTER STRUCT ]\n"
                               "+ ele[6 -2147483648 2147483647 -1 0 1 2]\n+ fstart[0xFFFFFFFF]\n+ fend[0xFFFFFFFF]\n"
                               "+ one_byte[-2147483648]\n+ total_byte[-2147483648]\n+ struct_len[-2147483648]\n"
                               "+ regn[" + r + "]\n+ regcode[0xFFFFFFFF]\n+ regop1[-2147483648]\n+ regop2[-2147483648]\n";
        // Every row is full, so all 48 are written.
        for (int row = 0; row < floc_rows; ++row)
            expected += "+ floc[" + std::to_string(row) + " 0xFFFFFFFF 0xFFFFFFFF 0xFFFFFFFF -1 ]\n";
        expected += "=\n";
        EXPECT_TRUE(text == expected) << text_size;
    }
}

TEST(StructTable, ClearingTouchesOnlyTheEntriesInUse) {
    StructTable table;
    named(table, 0, "a");
    named(table, 3, "b").floc[0][0] = 9;
    // touched is one past the highest index used: index 3 gives 4.
    EXPECT_EQ(table.touched, 4);
    clear_struct_entries(table);
    EXPECT_EQ(table.touched, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(table.entries[i].name.empty());
        EXPECT_EQ(table.entries[i].floc[0][0], 0u);
    }
    // After clearing, nothing is left to write.
    EXPECT_EQ(dump(table), "");
}

// The walk holds references to entries while it adds others.
TEST(StructTable, EntriesAreMadeOnFirstUseAndNeverMove) {
    StructTable table;
    struct_symbol_entry& first = entry_at(table, 0);
    EXPECT_EQ(table.entries.size(), 1u);
    struct_symbol_entry& last = entry_at(table, 255);
    EXPECT_EQ(table.entries.size(), 256u);
    // Later growth does not move entries, and an index past the end (999) gives the last entry,
    // 255, without growing the table.
    EXPECT_EQ(&entry_at(table, 0), &first);
    EXPECT_EQ(&entry_at(table, 999), &last);
    EXPECT_EQ(table.entries.size(), 256u);
}

// A location-less entry is passed over with the members after it; the
// entries after the last one made count as no members.
TEST(StructTable, LocationlessLastEntryIsWritten) {
    StructTable table;
    named(table, 0, "v").has_location = 255;
    named(table, 1, "m", MEMBER);
    // v has the location flag, so it is written; m, the last entry, follows it.
    EXPECT_EQ(names_written(table), (std::vector<std::string>{"v", "m"}));
}

TEST(StructTable, NextEntryHoldsAtTheLastWithAMessage) {
    OutStream console;
    RunState run;
    run.console = &console;
    EXPECT_EQ(next_struct_entry(run, 0), 1);
    EXPECT_EQ(next_struct_entry(run, 254), 255);
    EXPECT_EQ(console.text, "");
    // At 255 the index holds and the overflow message goes to run.console.
    EXPECT_EQ(next_struct_entry(run, 255), 255);
    EXPECT_EQ(console.text, "Struct Symbol Table heep over flow !!\n");
}

}  // namespace
}  // namespace kestrix
