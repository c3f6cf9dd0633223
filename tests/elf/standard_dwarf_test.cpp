// "-g": modules written as GCC and Clang write DWARF 2 to 5, in either byte
// order, converted into the same struct records; without "-g" they stay
// unread as before.
#include <gtest/gtest.h>

#include <memory>

#include "elf/convert_elf.h"
#include "elf/dwarf/dwarf_codes.h"
#include "support/conversion.h"
#include "support/dwarf_module.h"
#include "support/standard_modules.h"

namespace kestrix::elf {
namespace {

using namespace testing;  // the module builders

constexpr std::uint16_t machine_arm = 40;

Converted convert_standard(DwarfBuilder& d, std::uint16_t e_machine = machine_arm, bool tracing = false) {
    d.end_unit();
    Converted c;
    c.run = std::make_unique<ElfRun>(d.build_elf(e_machine), tracing);
    c.run->rules = ReadingRules::standard();
    run_elf_passes(c.run->context, c.run->rules, c.run->file);
    c.records = parse_struct_records(c.run->symbol_text());
    return c;
}

// The records of the symbol `name`: its own and its members', in order.
std::vector<StructRecord> symbol_records(const Converted& c, const std::string& name) {
    std::vector<StructRecord> found;
    bool inside = false;
    for (const StructRecord& r : c.records) {
        if (r.index == 0) inside = r.at("name") == name;
        if (inside) found.push_back(r);
    }
    return found;
}

TEST(StandardDwarf, GccDwarf4ModuleGivesTheSameRecordsInEitherByteOrder) {
    for (bool little : {false, true}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        DwarfBuilder d = gcc_dwarf4_module(little);
        Converted c = convert_standard(d);
        const std::vector<StructRecord> g = symbol_records(c, "g_outer");
        ASSERT_EQ(g.size(), 6u) << c.text();
        expect_fields(g[0], {{"ident", "VARIABLE"}, {"location", "0x2000"}, {"kind", "STRUCT "}, {"struct_len", "16"}});
        // Every member, at its own offset, whatever the order of its
        // attributes and whether its offset is 0.
        expect_fields(g[1], {{"name", "c"}, {"location", "0x0"}, {"typen", "int"}, {"total_byte", "4"}});
        expect_fields(g[2], {{"name", "p"}, {"location", "0x4"}, {"kind", "STRUCT "}, {"struct_len", "8"}});
        expect_fields(g[3], {{"name", "a"}, {"location", "0x0"}, {"nest", "2"}});
        expect_fields(g[4], {{"name", "b"}, {"location", "0x4"}, {"nest", "2"}});
        // Bit 101 from the structure's start: the int at byte 12, bit 5 of
        // it in memory order, written from the most significant bit.
        expect_fields(g[5], {{"name", "bits"}, {"location", "0xC"}, {"kind", "BIT "}, {"bit_size", "0x3"},
                             {"bit_off", little ? "0x18" : "0x5"}});

        const StructRecord* main = find(c, "main");
        ASSERT_NE(main, nullptr);
        expect_fields(*main, {{"ident", "PROGRAM"}, {"location", "0x1010"}});
        // The canonical frame address is the frame base; registers of a
        // machine outside the three families are R<n>.
        expect_fields(*find(c, "on_stack"), {{"ident", "LOCAL_F"}, {"regn", "@(.-8+FB)"}, {"fstart", "0x1010"},
                                             {"fend", "0x1030"}});
        expect_fields(*find(c, "in_reg"), {{"ident", "LOCAL_R"}, {"regn", "R3"}});
    }
}

TEST(StandardDwarf, TraceShowsTheFormsOfTheStandardByName) {
    DwarfBuilder d = gcc_dwarf4_module(true, 5);
    Converted c = convert_standard(d, machine_arm, true);
    const std::string& text = c.text();
    EXPECT_NE(text.find("\n/DW_AT_external(0x3F)              DW_FORM_flag_present(0x19)\n"), std::string::npos);
    EXPECT_NE(text.find("\n/ DW_AT_name(0x03)                  DW_FORM_strp(0x0E)       g_outer \n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" DW_FORM_exprloc(0x18)    0x91 0x78  DW_OP_fbreg(-8)       @(.-8+FB)\n"), std::string::npos);
    EXPECT_NE(text.find("\n/unit_type          0x01 \n"), std::string::npos);
}

// The rows of the ELF header, the section headers and the unit headers show
// each number in the file's byte order.
TEST(StandardDwarf, TraceShowsHeaderNumbersInTheFilesByteOrder) {
    auto row = [](const std::string& label, const std::string& value) {
        std::string text = "\n" + label;
        text.resize(21, ' ');
        return text + value + " \n";
    };
    for (bool little : {false, true}) {
        DwarfBuilder d = gcc_dwarf4_module(little);
        Converted c = convert_standard(d, machine_arm, true);
        const std::string& text = c.text();
        for (const std::string& shown :
             {row("/e_type", "0x0002"), row("/e_machine", "0x0028"), row("/e_version", "0x00000001"),
              row("/e_ehsize", "0x0034"), row("/sh_type", "0x00000001"),  // SHT_PROGBITS
              row("/version", "0x0004"), row("/size", "0x04")})  // the unit header
            EXPECT_NE(text.find(shown), std::string::npos) << shown << (little ? " little" : " big");
    }
}

TEST(StandardDwarf, WithoutTheSwitchNothingChanges) {
    // Little-endian is not read at all; a big-endian DWARF 4 module is read
    // as DWARF 2 (its strp names are no names).
    for (bool little : {false, true}) {
        DwarfBuilder d = gcc_dwarf4_module(little);
        Converted c = convert(d, false, machine_arm);
        EXPECT_EQ(find(c, "g_outer"), nullptr) << little;
        EXPECT_EQ(find(c, "main"), nullptr) << little;
    }
}

TEST(StandardDwarf, SixtyFourBitElfFailsTheConversionUnderTheSwitchOnly) {
    DwarfBuilder d = gcc_dwarf4_module(true);
    d.end_unit();
    ElfBuilder elf = d.elf_parts(machine_arm);
    elf.file_class = 2;  // ELFCLASS64
    const std::vector<std::uint8_t> bytes = elf.build();
    EXPECT_FALSE(convert_bytes(convert_elf, bytes, false, true).ok);
    const Conversion plain = convert_bytes(convert_elf, bytes, false, false);
    EXPECT_TRUE(plain.ok);
    EXPECT_EQ(plain.symbols, 0u);
}

enum : std::uint32_t { V_UNIT = 1, V_BASE, V_VAR, V_ARRAY, V_RANGE_BOUNDS, V_RANGE_COUNT, V_RANGE_OPEN, V_FUNC, V_LISTED };

// A DWARF 5 module as Clang writes it: strx1 names before the unit's
// str_offsets_base, addrx addresses, DW_OP_addrx locations, an
// implicit_const size, loclistx lists.
TEST(StandardDwarf, ClangDwarf5ModuleResolvesItsIndexedValues) {
    DwarfBuilder d;
    d.little_endian();
    d.version = 5;
    d.declare(V_UNIT, DW_TAG_compile_unit, true,
              {{DW_AT_name, DW_FORM_strx1}, {DW_AT_str_offsets_base, DW_FORM_sec_offset},
               {DW_AT_low_pc, DW_FORM_addrx}, {DW_AT_high_pc, DW_FORM_data4}, {DW_AT_addr_base, DW_FORM_sec_offset},
               {DW_AT_loclists_base, DW_FORM_sec_offset}});
    d.abbrev.uleb(V_BASE).uleb(DW_TAG_base_type).u8(0);
    d.abbrev.uleb(DW_AT_name).uleb(DW_FORM_strx1).uleb(DW_AT_encoding).uleb(DW_FORM_data1);
    d.abbrev.uleb(DW_AT_byte_size).uleb(DW_FORM_implicit_const).sleb(4).u8(0).u8(0);
    d.declare(V_VAR, DW_TAG_variable, false,
              {{DW_AT_name, DW_FORM_strx1}, {DW_AT_type, DW_FORM_ref4}, {DW_AT_external, DW_FORM_flag_present},
               {DW_AT_location, DW_FORM_exprloc}});
    d.declare(V_ARRAY, DW_TAG_array_type, true, {{DW_AT_type, DW_FORM_ref4}});
    d.declare(V_RANGE_BOUNDS, DW_TAG_subrange_type, false,
              {{DW_AT_lower_bound, DW_FORM_data1}, {DW_AT_upper_bound, DW_FORM_data1}});
    d.declare(V_RANGE_COUNT, DW_TAG_subrange_type, false, {{DW_AT_count, DW_FORM_data1}});
    d.declare(V_RANGE_OPEN, DW_TAG_subrange_type, false, {});
    d.declare(V_FUNC, DW_TAG_subprogram, true,
              {{DW_AT_low_pc, DW_FORM_addrx}, {DW_AT_high_pc, DW_FORM_data4}, {DW_AT_name, DW_FORM_strx1},
               {DW_AT_external, DW_FORM_flag_present}});
    d.declare(V_LISTED, DW_TAG_variable, false,
              {{DW_AT_location, DW_FORM_loclistx}, {DW_AT_name, DW_FORM_strx1}, {DW_AT_type, DW_FORM_ref4}});
    d.end_abbrevs();

    d.begin_str_offsets();
    d.begin_addr_table();
    const std::uint8_t name_unit = d.add_str_offset("main.c");
    const std::uint8_t name_int = d.add_str_offset("int");
    const std::uint8_t name_grid = d.add_str_offset("grid");
    const std::uint8_t name_open = d.add_str_offset("open");
    const std::uint8_t name_func = d.add_str_offset("step");
    const std::uint8_t name_listed = d.add_str_offset("moving");
    const std::size_t unit_low = d.add_address(0x1000);
    const std::size_t grid_at = d.add_address(0x2000);
    const std::size_t open_at = d.add_address(0x2100);
    const std::size_t func_at = d.add_address(0x1040);
    // One list: an offset pair from the unit's base, register 3 there.
    d.loclists.number(0, 4).number(5, 2).u8(4).u8(0).number(1, 4);  // header, one offset
    d.loclists.number(4, 4);                                          // list 0 after the offsets
    d.loclists.u8(DW_LLE_offset_pair).uleb(0x40).uleb(0x48).uleb(1).u8(0x53).u8(DW_LLE_end_of_list);
    d.loclists.patch_u32(0, static_cast<std::uint32_t>(d.loclists.size() - 4));

    d.begin_unit();
    d.entry(V_UNIT).strx1(name_unit).data4(8).addrx(unit_low).data4(0x100).data4(8).data4(12);
    const std::size_t type_int = d.entry_offset();
    d.entry(V_BASE).strx1(name_int).data1(5);
    const std::size_t grid_type = d.entry_offset();
    d.entry(V_ARRAY).ref4(type_int);
    d.entry(V_RANGE_BOUNDS).data1(1).data1(3);
    d.entry(V_RANGE_COUNT).data1(2);
    d.null_entry();
    const std::size_t open_type = d.entry_offset();
    d.entry(V_ARRAY).ref4(type_int);
    d.entry(V_RANGE_OPEN);
    d.null_entry();
    d.entry(V_VAR).strx1(name_grid).ref4(grid_type).exprloc({DW_OP_addrx, static_cast<std::uint8_t>(grid_at)});
    d.entry(V_VAR).strx1(name_open).ref4(open_type).exprloc({DW_OP_addrx, static_cast<std::uint8_t>(open_at)});
    d.entry(V_FUNC).addrx(func_at).data4(0x20).strx1(name_func);
    d.entry(V_LISTED).udata(0).strx1(name_listed).ref4(type_int);
    d.null_entry();
    d.null_entry();
    Converted c = convert_standard(d);

    expect_fields(*find(c, "main.c"), {{"ident", "UNIT"}, {"fstart", "0x1000"}, {"fend", "0x1100"}});
    // Upper bound 3 from lower bound 1: three elements; then a count of 2.
    expect_fields(*find(c, "grid"), {{"location", "0x2000"}, {"typen", "int"}, {"ele", "2 3 2 0 0 0 0"},
                                     {"one_byte", "4"}, {"total_byte", "24"}});
    // An array of unknown bound has no elements.
    expect_fields(*find(c, "open"), {{"location", "0x2100"}, {"ele", "1 0 0 0 0 0 0"}, {"total_byte", "0"}});
    expect_fields(*find(c, "step"), {{"ident", "PROGRAM"}, {"location", "0x1040"}});
    const StructRecord* moving = find(c, "moving");
    ASSERT_NE(moving, nullptr);
    ASSERT_EQ(moving->floc.size(), 1u) << c.text();
    EXPECT_EQ(moving->floc[0], "0 0x1040 0x1048 0x53 0 ");
}

enum : std::uint32_t { S_UNIT = 1, S_BASE, S_DECL, S_DEFINITION };

// GCC writes a variable declared in a header as a declaration and a
// definition that names it; a declaration alone is no symbol.
TEST(StandardDwarf, DefinitionTakesNameAndTypeFromItsDeclaration) {
    for (std::uint16_t version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        DwarfBuilder d;
        d.version = version;
        d.declare(S_UNIT, DW_TAG_compile_unit, true, {{DW_AT_name, DW_FORM_string}, {DW_AT_low_pc, DW_FORM_addr}});
        d.declare(S_BASE, DW_TAG_base_type, false, {{DW_AT_name, DW_FORM_string}, {DW_AT_byte_size, DW_FORM_data1}});
        d.declare(S_DECL, DW_TAG_variable, false,
                  {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref4}, {DW_AT_external, DW_FORM_flag},
                   {DW_AT_declaration, DW_FORM_flag}});
        d.declare(S_DEFINITION, DW_TAG_variable, false,
                  {{DW_AT_specification, DW_FORM_ref4}, {DW_AT_location, DW_FORM_block1}});
        d.end_abbrevs();
        d.begin_unit();
        d.entry(S_UNIT).string("a.c").addr(0);
        const std::size_t type_short = d.entry_offset();
        d.entry(S_BASE).string("short int").data1(2);
        const std::size_t declared = d.entry_offset();
        d.entry(S_DECL).string("shared").ref4(type_short).flag(1).flag(1);
        d.entry(S_DECL).string("elsewhere").ref4(type_short).flag(1).flag(1);
        d.entry(S_DEFINITION).ref4(declared).block1(op_addr(0x3000));
        d.null_entry();
        Converted c = convert_standard(d);
        ASSERT_EQ(symbol_records(c, "shared").size(), 1u) << c.text();
        expect_fields(*find(c, "shared"), {{"ident", "VARIABLE"}, {"location", "0x3000"}, {"typen", "short int"},
                                           {"total_byte", "2"}});
        EXPECT_EQ(find(c, "elsewhere"), nullptr);
    }
}

// Units of other versions and 64-bit DWARF units are passed over by their
// length; the unit after them is read.
TEST(StandardDwarf, UnreadableUnitsArePassedOverByTheirLength) {
    DwarfBuilder d;
    d.version = 4;
    d.declare(S_UNIT, DW_TAG_compile_unit, true, {{DW_AT_name, DW_FORM_string}, {DW_AT_low_pc, DW_FORM_addr}});
    d.end_abbrevs();
    d.info.be32(7).be16(6).fill(5, 0x01);                     // version 6
    d.info.be32(0xffffffff).be(9, 8).be16(4).fill(7, 0x01);  // 64-bit DWARF
    d.begin_unit();
    d.entry(S_UNIT).string("after.c").addr(0x500);
    Converted c = convert_standard(d);
    ASSERT_EQ(c.records.size(), 1u) << c.text();
    expect_fields(c.records[0], {{"name", "after.c"}, {"fstart", "0x500"}});
}

// A structure whose children never end: the walk over them is bounded, and
// the console says where it cut the symbol. A structure entry without
// children (a declaration, struct s;) has no members: the entries after it
// are not walked.
TEST(StandardDwarf, ChildrenWalkIsBounded) {
    for (bool has_children : {true, false}) {
        SCOPED_TRACE(has_children ? "children" : "no children");
        DwarfBuilder d;
        d.version = 4;
        d.declare(S_UNIT, DW_TAG_compile_unit, true, {{DW_AT_name, DW_FORM_string}, {DW_AT_low_pc, DW_FORM_addr}});
        d.declare(S_BASE, DW_TAG_base_type, false, {{DW_AT_byte_size, DW_FORM_data1}});
        d.declare(S_DECL, DW_TAG_variable, false,
                  {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref4}, {DW_AT_location, DW_FORM_exprloc}});
        d.declare(S_DEFINITION, DW_TAG_structure_type, has_children, {{DW_AT_byte_size, DW_FORM_data1}});
        d.end_abbrevs();
        d.begin_unit();
        d.entry(S_UNIT).string("a.c").addr(0);
        const std::size_t endless = d.entry_offset();
        d.entry(S_DEFINITION).data1(4);
        for (int i = 0; i < 70000; ++i) d.entry(S_BASE).data1(1);
        d.entry(S_DECL).string("v").ref4(endless).exprloc(op_addr(0x10));
        Converted c = convert_standard(d);
        ASSERT_NE(find(c, "v"), nullptr);
        expect_fields(*find(c, "v"), {{"kind", "STRUCT "}, {"struct_len", "4"}});
        EXPECT_EQ(c.run->console.text,
                  has_children ? "Symbol v cut: more than 65536 entries among the children of a type\n" : "");
    }
}

enum : std::uint32_t { L_UNIT = 1, L_FUNC, L_VAR };

// ".debug_loc" of DWARF 2 to 4: a 2-byte expression length and a
// base-address selection entry.
TEST(StandardDwarf, LocationListsReadAsDwarfDefinesThem) {
    DwarfBuilder d;
    d.little_endian();
    d.version = 3;
    d.declare(L_UNIT, DW_TAG_compile_unit, true, {{DW_AT_name, DW_FORM_string}, {DW_AT_low_pc, DW_FORM_addr}});
    d.declare(L_VAR, DW_TAG_variable, false, {{DW_AT_name, DW_FORM_string}, {DW_AT_location, DW_FORM_data4}});
    d.end_abbrevs();
    d.loc.number(0x10, 4).number(0x18, 4).number(1, 2).u8(0x54);     // from the unit's base: register 4
    d.loc.number(0xffffffff, 4).number(0x8000, 4);                   // a new base
    d.loc.number(0x4, 4).number(0x8, 4).number(2, 2).u8(0x91).u8(0x78);  // fbreg -8
    d.loc.number(0, 4).number(0, 4);
    d.begin_unit();
    d.entry(L_UNIT).string("l.c").addr(0x1000);
    d.entry(L_VAR).string("moving").data4(0);
    d.null_entry();
    Converted c = convert_standard(d);
    const StructRecord* moving = find(c, "moving");
    ASSERT_NE(moving, nullptr);
    ASSERT_EQ(moving->floc.size(), 2u) << c.text();
    EXPECT_EQ(moving->floc[0], "0 0x1010 0x1018 0x54 0 ");
    EXPECT_EQ(moving->floc[1], "1 0x8004 0x8008 0x91 -8 ");
}

}  // namespace
}  // namespace kestrix::elf
