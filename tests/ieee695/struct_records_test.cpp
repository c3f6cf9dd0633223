/*
 * Tests that render_struct_record writes each struct symbol entry exactly as dump_struct_table
 * writes that entry at index 0. They also test that write_struct_records skips unnamed entries and
 * copies traced records to the console. Field values cover extreme numbers, every ident class
 * shown, many type names and a name at entry_text_limit.
 */
#include "ieee695/struct_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kestrix::ieee695 {
namespace {

// The same entry as the ELF reader's dump writes it (at index 0), which
// writes every line the same way but for its further floc rows.
std::string written_by_table_dump(const struct_symbol_entry& entry) {
    // The expected text comes from a one-entry table, so it goes through the same dump path as the
    // ELF reader.
    StructTable table;
    entry_at(table, 0) = entry;
    OutStream out;
    dump_struct_table(table, out, true);
    return out.text;
}

std::string appended(const struct_symbol_entry& entry, std::size_t index = 0, bool traced = false) {
    // The room is too small for any record, so the renderer has to grow it itself to return the
    // record whole.
    std::vector<char> room(3, 'x');  // too small for any record
    return std::string(render_struct_record(room, entry, index, traced));
}

struct_symbol_entry entry_named(const char* name) {
    struct_symbol_entry e;
    e.name = name;
    return e;
}

TEST(IeeeStructRecords, EveryKindOfRecordAsTheTableDumpWritesIt) {
    std::vector<struct_symbol_entry> cases;
    cases.push_back(entry_named("plain"));
    {
        struct_symbol_entry e = entry_named("arr");
        e.nest = 3;
        e.typen = "unsigned char";
        e.ident = LOCAL_F;
        e.kind = ARRAY | POINTER | STRUCT;
        // The ele values include the int32 extremes, so sign handling in every field is checked.
        e.ele = {6, 1, -2, 2147483647, -2147483647 - 1, 0, 9};
        e.location = 0xFFFFFFFF;
        e.fstart = 0x10;
        e.fend = 0xABCDEF;
        e.one_byte = -1;
        e.total_byte = 2147483647;
        e.struct_len = -2147483647 - 1;
        e.regn = "@(.-12+FB)";
        e.regcode = 0x100B;
        e.regop1 = -12;
        e.regop2 = 7;
        e.floc[0][0] = 0x100;
        e.floc[1][0] = 0x1FF;
        e.floc[2][0] = 0x100B;
        // -12 is stored as an unsigned row value and must come out the way the dump writes it.
        e.floc[3][0] = static_cast<std::uint32_t>(-12);
        cases.push_back(e);
    }
    {
        struct_symbol_entry e = entry_named("bits");
        e.typen = "signed int";
        e.ident = MEMBER;
        e.kind = BIT | STRUCT;
        e.bit_off = 0x1F;
        e.bit_size = 0xFFFFFFFF;
        e.struct_len = 2;
        cases.push_back(e);
    }
    {
        struct_symbol_entry e = entry_named("reg");  // a register but no floc row
        e.typen = "float";
        e.ident = LOCAL_R;
        e.regn = "R1";
        e.regcode = 0x1006;
        cases.push_back(e);
    }
    {
        struct_symbol_entry e = entry_named("only_end");  // a floc row that ends but does not begin
        e.regn = "A0";
        e.floc[1][0] = 4;
        cases.push_back(e);
    }
    // 3 is a raw ident value given alongside the named classes.
    for (std::uint32_t ident : std::vector<std::uint32_t>{LABEL, VARIABLE, PROGRAM, S_PROGRAM, LOCAL_S, UNIT, NON, 3}) {
        struct_symbol_entry e = entry_named("class");
        e.ident = ident;
        cases.push_back(e);
    }
    // These spellings check how type names are matched: case, extra words, trailing characters,
    // and one-letter names.
    for (const char* typen : {"UNSIGNED CHAR", "unsigned long long", "unsigned charx", "Signed Short", "s", "void",
                              "double", "signed long", "unsigned short", "unsigned int", "unsigned long",
                              "signed char"}) {
        struct_symbol_entry e = entry_named("typed");
        e.typen = typen;
        cases.push_back(e);
    }
    cases.push_back(entry_named(std::string(entry_text_limit, 'n').c_str()));
    // One buffer is reused for every record. After the reverse, short records follow long ones, so
    // any tail left over from an earlier record would show up as a mismatch.
    std::vector<char> kept;  // one room for every record, in both orders: long records before short ones
    for (int pass = 0; pass < 2; ++pass) {
        for (const struct_symbol_entry& e : cases) {
            const std::string expected = written_by_table_dump(e);
            EXPECT_EQ(appended(e), expected) << e.name << " " << e.typen;
            EXPECT_EQ(render_struct_record(kept, e, 0, false), expected) << e.name << " " << e.typen;
        }
        std::reverse(cases.begin(), cases.end());
    }
}

TEST(IeeeStructRecords, IndexAndTracedLines) {
    struct_symbol_entry e = entry_named("m");
    e.typen = "signed char";
    e.location = 2;
    // An index of 65535 is written in full. Every traced line starts with "/", and "signed char"
    // comes out as "char".
    EXPECT_EQ(appended(e, 65535, true),
              "/: index[65535]\n/+ nest[0]\n/+ name[m]\n/+ location[0x2]\n/+ typen[char]\n/+ ident[]\n"
              "/+ kind[SIMPLE ]\n/+ fstart[0x0]\n/+ fend[0x0]\n/+ one_byte[0]\n/+ total_byte[0]\n/=\n");
}

TEST(IeeeStructRecords, UnnamedEntriesAreSkippedAndTracedRecordsAlsoGoToTheConsole) {
    std::vector<struct_symbol_entry> entries{struct_symbol_entry{}, entry_named("a"), struct_symbol_entry{},
                                             entry_named("b")};
    entries[3].ident = MEMBER;
    OutStream file;
    OutStream console;
    RunState run;
    run.console = &console;
    std::vector<char> room;
    // The count of 3 keeps entry 3 out. Unnamed entries 0 and 2 are skipped, so only entry 1 is
    // written, with its own index of 1.
    write_struct_records(run, entries, 3, file, LineLevel::plain, room);  // entry 3 is not in use
    EXPECT_EQ(file.text, appended(entries[1], 1));
    EXPECT_EQ(console.text, "");
    file.text.clear();
    // With traced lines, each record goes to both the file and the console, in the same order.
    write_struct_records(run, entries, entries.size(), file, LineLevel::traced, room);
    const std::string traced = appended(entries[1], 1, true) + appended(entries[3], 3, true);
    EXPECT_EQ(file.text, traced);
    EXPECT_EQ(console.text, traced);
}

}  // namespace
}  // namespace kestrix::ieee695
