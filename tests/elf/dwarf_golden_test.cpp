// End-to-end runs of the program on a small two-unit DWARF module, compared
// byte for byte with the golden files under tests/golden/dwarf_*.
#include <gtest/gtest.h>

#include "elf/dwarf_codes.h"
#include "support/byte_writer.h"
#include "support/dwarf_builder.h"
#include "support/program_runner.h"

namespace kestrix {
namespace {

using testing::DwarfBuilder;
using testing::op_addr;
using testing::op_breg;
using testing::op_fbreg;
using testing::op_plus_uconst;
using testing::op_reg;

enum : std::uint32_t {
    UNIT = 1, BASE, POINTER, STRUCTURE, MEMBER_OF, FUNCTION, PARAMETER, VAR, LABEL_AT, ARRAY_OF, SUBRANGE,
    LIST_FUNCTION, LIST_VAR,
};

// Unit main.c: int, char, a pointer to int, struct pair { int first; char
// second; }, the external function main with a frame base of
// DW_OP_breg15 0, its parameter argc (DW_OP_fbreg 4) and its register
// variable p (DW_OP_reg4), the external g_pair at 0x8000 and the label
// _start.
// Unit util.c, sharing the declarations: double of four bytes, int, an
// int[3][4] table at 0x8100, the static function helper whose frame base is
// the location list at 0, its variable ratio (DW_OP_fbreg -8) and count,
// whose location is the list at 0x1E.
std::vector<std::uint8_t> two_unit_module() {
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
    const auto count_list = static_cast<std::uint32_t>(d.loc_offset());
    std::vector<std::uint8_t> deref = op_breg(15, 12);
    deref.push_back(0x06);  // DW_OP_deref
    d.loc_entry(0x10, 0x20, op_reg(5)).loc_entry(0x20, 0x30, deref).loc_end();

    d.begin_unit();
    d.entry(UNIT).string("C:\\work\\main.c").addr(0x1000).addr(0x1100);
    const auto int_1 = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(BASE).string("int").data1(4).data1(5);
    const auto char_1 = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(BASE).string("char").data1(1).data1(6);
    const auto int_pointer = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(POINTER).ref(int_1);
    const auto pair = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(STRUCTURE).string("pair").data1(8);
    d.entry(MEMBER_OF).string("first").ref(int_1).block1(op_plus_uconst(0));
    d.entry(MEMBER_OF).string("second").ref(char_1).block1(op_plus_uconst(4));
    d.null_entry();
    d.entry(FUNCTION).flag(1).string("main").addr(0x1000).addr(0x1080).block1(op_breg(15, 0));
    d.entry(PARAMETER).string("argc").ref(int_1).block1(op_fbreg(4));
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
    d.entry(ARRAY_OF).ref(int_2);
    d.entry(SUBRANGE).data1(3);
    d.entry(SUBRANGE).data1(4);
    d.null_entry();
    d.entry(VAR).string("table").flag(0).ref(grid).block1(op_addr(0x8100));
    d.entry(LIST_FUNCTION).string("helper").addr(0x1100).addr(0x1180).data4(0);
    d.entry(VAR).string("ratio").flag(0).ref(double_2).block1(op_fbreg(-8));
    d.entry(LIST_VAR).string("count").ref(int_2).data4(count_list);
    d.null_entry();
    d.null_entry();
    d.end_unit();
    return d.build_elf();
}

void run_case(const std::string& golden_case, bool tracing) {
    testing::ScratchDir dir;
    testing::write_file(dir.file("prog.abs"), testing::as_string(two_unit_module()));
    std::vector<std::string> args{"prog.abs"};
    if (tracing) args.push_back("-d");
    testing::ProgramResult result = testing::run_program(dir.path, args);
    testing::expect_golden(golden_case, dir.path, result, {"prog.LIN", "prog.SYM"});
}

TEST(DwarfGolden, TwoUnitModule) { run_case("dwarf_two_units", false); }

TEST(DwarfGolden, TwoUnitModuleTraced) { run_case("dwarf_two_units_trace", true); }

}  // namespace
}  // namespace kestrix
