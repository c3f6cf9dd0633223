/*
 * Builds the fixed sample inputs of the tests: one module for each input format, written through
 * its writer, and an ELF file that adds two line-number units to the DWARF sample. The DWARF
 * sample holds two compile units whose entries refer to one another by offsets recorded just
 * before each entry is written. Its location lists are written first, so the second list's offset
 * is known before a variable refers to it. Each null_entry closes the children of the innermost
 * open entry declared with children, so the order of the calls decides the nesting.
 */
#include "support/sample_modules.h"

#include "elf/dwarf/dwarf_codes.h"
#include "support/line_program_builder.h"

using namespace kestrix::elf;  // DWARF codes by their names

namespace kestrix::testing {

SysrofWriter sample_sysrof_module() {
    SysrofWriter m;
    m.header(0, 3, 4);
    m.sections({{1, 0x00001000}, {2, 0x00FFE000}});
    m.source_file("C:\\work\\src\\main.c");
    m.line_numbers({{0, 10, 1, 0x00, 0}, {0, 11, 1, 0x06, 2}, {2, 11, 1, 0x08, 0}, {0, 14, 1, 0x0C, 0}});
    m.symbol(1, "main", 0, 2, 1, 0x00, "_main");  // external code label
    m.symbol(3, "main", 0, 4, 1, 0x00).type(3, 4);
    m.symbol(0, "count", 1, 4, 2, 0x10).type(3, 2);  // local to main
    m.symbol(0, "flag", 0, 4, 2, 0x12).type(2, 1);   // local to the file
    m.symbol(0, "table", 0, 2, 2, 0x20, "_table").type(3, 1).array({{0, 10}, {0, 20}});
    m.symbol(0, "ratio", 0, 2, 2, 0x100, "_ratio").type(4, 4);
    m.symbol(0, "precise", 0, 2, 2, 0x104, "_precise").type(4, 8);
    m.symbol(0, "wide", 0, 2, 2, 0x10C, "_wide").type(4, 10);
    m.symbol(0, "blob", 0, 2, 2, 0x118, "_blob").type(7, 12);
    m.symbol(0, "open", 0, 2, 2, 0x124, "_open").type(3, 4).array({{0x80, 0}});
    m.source_file("D:\\lib\\util.c", true);
    m.line_numbers({{0, 3, 1, 0x40, 0}, {0, 1, 1, 0x44, 0}});
    // A long external name, split over continuation records of 20 bytes.
    std::string long_name = "_a_rather_long_external_symbol_name_that_needs_more_than_sixty_five_columns";
    {
        SysrofWriter piece;
        // The piece uses the module's width, so its record is framed the way m frames records.
        piece.width = m.width;
        piece.symbol(0, "long", 0, 2, 2, 0x200, long_name);
        // Re-frame the record's payload in small pieces.
        std::string framed = piece.bytes;
        // The record's first two bytes and its last byte are dropped; the bytes between them are
        // written again through record() in 20-byte pieces.
        std::string payload = framed.substr(2, framed.size() - 3);
        m.record(0x34, payload, 20);
    }
    m.type(3, 4);
    m.symbol(0, "nosuch", 0, 3, 2, 0x300);  // class 3: not converted
    m.record(0x12, "ignored record");
    return m;
}

namespace {

// Abbreviation codes of the DWARF sample.
enum : std::uint32_t {
    // Codes start at 1 because 0 marks a null entry.
    UNIT = 1, BASE, POINTER, STRUCTURE, MEMBER_OF, FUNCTION, PARAMETER, VAR, LABEL_AT, ARRAY_OF, SUBRANGE,
    // These repeat the subprogram and variable tags with DW_FORM_data4 frame base and location, so
    // the value is an offset into the location lists.
    LIST_FUNCTION, LIST_VAR,
};

}  // namespace

DwarfBuilder sample_dwarf_module() {
    DwarfBuilder d;
    d.declare(UNIT, DW_TAG_compile_unit, true,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_addr}});
    d.declare(BASE, DW_TAG_base_type, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_byte_size, DW_FORM_data1}, {DW_AT_encoding, DW_FORM_data1}});
    d.declare(POINTER, DW_TAG_pointer_type, false, {{DW_AT_type, DW_FORM_ref_addr}});
    d.declare(STRUCTURE, DW_TAG_structure_type, true, {{DW_AT_name, DW_FORM_string}, {DW_AT_byte_size, DW_FORM_data1}});
    d.declare(MEMBER_OF, DW_TAG_member, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref_addr},
               {DW_AT_data_member_location, DW_FORM_block1}});
    d.declare(FUNCTION, DW_TAG_subprogram, true,
              {{DW_AT_external, DW_FORM_flag}, {DW_AT_name, DW_FORM_string}, {DW_AT_low_pc, DW_FORM_addr},
               {DW_AT_high_pc, DW_FORM_addr}, {DW_AT_frame_base, DW_FORM_block1}});
    d.declare(PARAMETER, DW_TAG_formal_parameter, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref_addr}, {DW_AT_location, DW_FORM_block1}});
    d.declare(VAR, DW_TAG_variable, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_external, DW_FORM_flag}, {DW_AT_type, DW_FORM_ref_addr},
               {DW_AT_location, DW_FORM_block1}});
    d.declare(LABEL_AT, DW_TAG_label, false,
              {{DW_AT_external, DW_FORM_flag}, {DW_AT_name, DW_FORM_string}, {DW_AT_low_pc, DW_FORM_addr}});
    d.declare(ARRAY_OF, DW_TAG_array_type, true, {{DW_AT_type, DW_FORM_ref_addr}});
    d.declare(SUBRANGE, DW_TAG_subrange_type, false, {{DW_AT_count, DW_FORM_data1}});
    d.declare(LIST_FUNCTION, DW_TAG_subprogram, true,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_addr},
               {DW_AT_frame_base, DW_FORM_data4}});
    d.declare(LIST_VAR, DW_TAG_variable, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref_addr}, {DW_AT_location, DW_FORM_data4}});
    d.end_abbrevs();

    // List 0: helper's frame base. List 1 (at 0x1E): where count lives.
    d.loc_entry(0x00, 0x02, op_breg(15, 0)).loc_entry(0x02, 0x80, op_breg(14, 0)).loc_end();
    // The offset after the first list ends is where the second list begins, and count's data4
    // points there.
    const auto count_list = static_cast<std::uint32_t>(d.loc_offset());
    std::vector<std::uint8_t> deref = op_breg(15, 12);
    deref.push_back(0x06);  // DW_OP_deref
    // The second list holds op_reg(5) from 0x10 to 0x20, then op_breg(15, 12) followed by
    // DW_OP_deref until 0x30.
    d.loc_entry(0x10, 0x20, op_reg(5)).loc_entry(0x20, 0x30, deref).loc_end();

    d.begin_unit();
    d.entry(UNIT).string("C:\\work\\main.c").addr(0x1000).addr(0x1100);
    // Each offset is taken before entry(), so it names the entry written next; the POINTER,
    // MEMBER_OF and VAR entries refer to these offsets through ref().
    const auto int_1 = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(BASE).string("int").data1(4).data1(5);
    const auto char_1 = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(BASE).string("char").data1(1).data1(6);
    const auto int_pointer = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(POINTER).ref(int_1);
    const auto pair = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(STRUCTURE).string("pair").data1(8);
    // The members at offsets 0 and 4 lie within pair's byte size of 8.
    d.entry(MEMBER_OF).string("first").ref(int_1).block1(op_plus_uconst(0));
    d.entry(MEMBER_OF).string("second").ref(char_1).block1(op_plus_uconst(4));
    // Ends pair's members; the null entries after main's variable p and after _start end main's
    // children and the first unit's.
    d.null_entry();
    // main spans 0x1000 to 0x1080, inside the unit's 0x1000 to 0x1100.
    d.entry(FUNCTION).flag(1).string("main").addr(0x1000).addr(0x1080).block1(op_breg(15, 0));
    d.entry(PARAMETER).string("argc").ref(int_1).block1(op_fbreg(4));
    // flag(0) marks p as not external.
    d.entry(VAR).string("p").flag(0).ref(int_pointer).block1(op_reg(4));
    d.null_entry();
    d.entry(VAR).string("g_pair").flag(1).ref(pair).block1(op_addr(0x8000));
    d.entry(LABEL_AT).flag(1).string("_start").addr(0x1000);
    d.null_entry();
    d.end_unit();

    d.begin_unit();
    d.entry(UNIT).string("D:\\lib\\util.c").addr(0x1100).addr(0x1200);
    const auto double_2 = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(BASE).string("double").data1(4).data1(4);
    const auto int_2 = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(BASE).string("int").data1(4).data1(5);
    const auto grid = static_cast<std::uint32_t>(d.entry_offset());
    // The two SUBRANGE children give the array two dimensions, with counts 3 and then 4.
    d.entry(ARRAY_OF).ref(int_2);
    d.entry(SUBRANGE).data1(3);
    d.entry(SUBRANGE).data1(4);
    d.null_entry();
    d.entry(VAR).string("table").flag(0).ref(grid).block1(op_addr(0x8100));
    // data4(0) points helper's frame base at list 0, the first list written.
    d.entry(LIST_FUNCTION).string("helper").addr(0x1100).addr(0x1180).data4(0);
    d.entry(VAR).string("ratio").flag(0).ref(double_2).block1(op_fbreg(-8));
    d.entry(LIST_VAR).string("count").ref(int_2).data4(count_list);
    // This null entry ends helper's children and the next one ends the unit's.
    d.null_entry();
    d.null_entry();
    d.end_unit();
    return d;
}

std::vector<std::uint8_t> example_elf_file() {
    DwarfBuilder d = sample_dwarf_module();
    LineUnitBuilder main_c;
    main_c.include_directories = {"C:\\work"};
    main_c.file("main.c", 1);
    main_c.set_address(0x1000).advance_line(2).copy();  // line 3
    main_c.fixed_advance_pc(4).advance_line(1).copy();  // line 4 at 0x1004
    main_c.fixed_advance_pc(8).advance_line(2).copy();  // line 6 at 0x100C
    main_c.fixed_advance_pc(6).advance_line(3).copy();  // line 9 at 0x1012
    // 0x1012 + 0x6E = 0x1080, so the sequence ends where main ends.
    main_c.fixed_advance_pc(0x6E).end_sequence();
    LineUnitBuilder util_c;
    util_c.include_directories = {"D:\\lib"};
    util_c.file("util.c", 1);
    util_c.set_address(0x1100).advance_line(1).copy();  // line 2
    util_c.fixed_advance_pc(10).advance_line(2).copy(); // line 4 at 0x110A
    util_c.fixed_advance_pc(4).advance_line(2).copy();  // line 6 at 0x110E
    // 0x110E + 0x72 = 0x1180, helper's end.
    util_c.fixed_advance_pc(0x72).end_sequence();
    // The units are appended one after the other, main.c first; each file's directory index 1
    // names its unit's first include directory.
    d.line.append(main_c.build()).append(util_c.build());
    return d.build_elf();
}

Ieee695Writer sample_ieee695_module() {
    Ieee695Writer m;
    m.module_header("M16C", "sample").debug_part();

    m.bb1("sample.c", 0x52);
    m.nn(0x101, "point").ty_struct(0x101, 4, {{"x", 16, 0}, {"y", 16, 2}});
    m.ty_pointer16(0x102, 0x101);                  // struct point *
    m.ty_function(0x103, 16, 1, {0x102});          // int (struct point *)
    m.ty_array(0x104, 3, 7);                       // unsigned char [8]
    m.ty_bit(0x105, 3, 18);                        // unsigned int : 3
    m.nn(0x106, "flags").ty_struct(0x106, 2, {{"lo", 0x105, 0}, {"hi", 0x105, 3}});
    m.be();

    m.bb3("sample", 0x1A0);
    m.tool_version(0x200, "NC30 V.5.45");
    m.static_variable(0x201, "count", 20, 0x400);
    m.global_variable(0x202, "origin", 0x101, 0x404);
    m.bb4("main", 0x103, 0x1000, 0x60);
    m.auto_variable(0x203, "p", 0x102, -4);
    m.register_variable(0x204, "k", 16, 7);
    m.bb6("", 0, 0x1010, 0x14).auto_variable(0x205, "t", 0x104, -12).be(0x101F);
    m.be(0x10FF);
    m.bb6("helper", 0x103, 0x1100, 0x20).register_variable(0x206, "q", 19, 30).be(0x113F);
    m.label(0x207, "_start", 15, 1, 0xF00);
    m.global_variable(0x208, "status", 0x106, 0x410);
    m.be();

    m.bb5("C:\\work\\sample.c", {2024, 3, 9, 14, 5, 30}, 0x48);
    m.line_name(1).line(1, 12).address(1, 0x1000);
    m.line(1, 10).address(1, 0x1004);
    m.line(1, 12).address(1, 0x1008);
    m.line(1, 14).address(1, 0x1010);
    m.bb5("sample.h", {2024, 3, 1, 9, 0, 0}, 0x12).line(2, 3).address(2, 0x1020).be();
    m.line(1, 15).address(1, 0x1100);
    m.be();

    m.module_end();
    return m;
}

}  // namespace kestrix::testing
