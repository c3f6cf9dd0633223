/*
 * Builds one DWARF unit in the form GCC writes. The abbreviation table is declared and ended
 * first; then the unit is begun and its entries are written in tree order, each following the form
 * list of its abbreviation code. The offsets of type entries are recorded before they are written,
 * so later ref4 fields can point back at them. The unit's entry tree is closed here, but
 * end_unit() is left to the caller.
 */
#include "support/standard_modules.h"

#include "elf/dwarf/dwarf_codes.h"

using namespace kestrix::elf;  // DWARF codes by their names

namespace kestrix::testing {

namespace {

// Abbreviation codes start at 1, since code 0 marks a null entry.
enum : std::uint32_t { U_UNIT = 1, U_BASE, U_STRUCT, U_MEMBER, U_BITS, U_VAR, U_FUNC, U_LOCAL };

}  // namespace

// Names through ".debug_str", ref4 types, member offsets as constants
// after the type, a bit field by DW_AT_data_bit_offset, exprloc locations,
// high_pc as an offset.
DwarfBuilder gcc_dwarf4_module(bool little, std::uint16_t version) {
    DwarfBuilder d;
    if (little) d.little_endian();
    d.version = version;
    // The bool is the has-children flag. It is set for the unit, the structures and the function,
    // whose child lists each end in a null_entry().
    d.declare(U_UNIT, DW_TAG_compile_unit, true,
              {{DW_AT_name, DW_FORM_strp}, {DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_data4}});
    d.declare(U_BASE, DW_TAG_base_type, false,
              {{DW_AT_byte_size, DW_FORM_data1}, {DW_AT_encoding, DW_FORM_data1}, {DW_AT_name, DW_FORM_strp}});
    d.declare(U_STRUCT, DW_TAG_structure_type, true, {{DW_AT_name, DW_FORM_strp}, {DW_AT_byte_size, DW_FORM_data1}});
    d.declare(U_MEMBER, DW_TAG_member, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref4}, {DW_AT_data_member_location, DW_FORM_data1}});
    d.declare(U_BITS, DW_TAG_member, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref4}, {DW_AT_bit_size, DW_FORM_data1},
               {DW_AT_data_bit_offset, DW_FORM_data1}});
    d.declare(U_VAR, DW_TAG_variable, false,
              {{DW_AT_name, DW_FORM_strp}, {DW_AT_type, DW_FORM_ref4}, {DW_AT_external, DW_FORM_flag_present},
               {DW_AT_location, DW_FORM_exprloc}});
    d.declare(U_FUNC, DW_TAG_subprogram, true,
              {{DW_AT_external, DW_FORM_flag_present}, {DW_AT_name, DW_FORM_strp}, {DW_AT_low_pc, DW_FORM_addr},
               {DW_AT_high_pc, DW_FORM_data4}, {DW_AT_frame_base, DW_FORM_exprloc}});
    d.declare(U_LOCAL, DW_TAG_variable, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref4}, {DW_AT_location, DW_FORM_exprloc}});
    d.end_abbrevs();
    d.begin_unit();
    // high_pc as data4 is a length: the unit covers 0x1000 up to 0x1100, and main below covers
    // 0x1010 up to 0x1030.
    d.entry(U_UNIT).strp("main.c").addr(0x1000).data4(0x100);
    const std::size_t type_int = d.entry_offset();
    d.entry(U_BASE).data1(4).data1(5).strp("int");
    const std::size_t pair = d.entry_offset();
    d.entry(U_STRUCT).strp("pair").data1(8);
    d.entry(U_MEMBER).string("a").ref4(type_int).data1(0);
    d.entry(U_MEMBER).string("b").ref4(type_int).data1(4);
    d.null_entry();
    const std::size_t outer = d.entry_offset();
    d.entry(U_STRUCT).strp("outer").data1(16);
    d.entry(U_MEMBER).string("c").ref4(type_int).data1(0);
    d.entry(U_MEMBER).string("p").ref4(pair).data1(4);
    // Bit offset 12 * 8 + 5 = 101 puts the 3 bits at bits 5 to 7 of byte 12, just after p, which
    // spans bytes 4 to 11.
    d.entry(U_BITS).string("bits").ref4(type_int).data1(3).data1(12 * 8 + 5);
    d.null_entry();
    // The exprloc block holds raw bytes, so its 4-byte DW_OP_addr operand is put in the module's
    // byte order here.
    ByteWriter address;  // DW_OP_addr 0x2000, in the file's order
    address.little_endian = little;
    address.u8(DW_OP_addr).number(0x2000, 4);
    d.entry(U_VAR).strp("g_outer").ref4(outer).exprloc(address.bytes);
    d.entry(U_FUNC).strp("main").addr(0x1010).data4(0x20).exprloc({DW_OP_call_frame_cfa});
    d.entry(U_LOCAL).string("on_stack").ref4(type_int).exprloc(op_fbreg(-8));
    d.entry(U_LOCAL).string("in_reg").ref4(type_int).exprloc(op_reg(3));
    // Closes main's children, then the unit's.
    d.null_entry();
    d.null_entry();
    return d;
}

}  // namespace kestrix::testing
