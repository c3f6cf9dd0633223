/*
 * Builds small DWARF test modules and runs the ELF passes over them. declare_common fills a
 * DwarfBuilder's abbreviation table. Module opens one compile unit over that table, and its
 * helpers append entries to the open unit, returning offsets that later entries cite as type
 * references. convert ends the unit and calls run_passes, which builds the ELF image and reads its
 * sections, then .debug_loc, then .debug_info. It then parses the symbol text into the records
 * that find searches.
 */
#include "support/dwarf_module.h"

#include <gtest/gtest.h>

#include <chrono>

#include "elf/info/debug_info.h"
#include "elf/location/debug_loc.h"
#include "elf/dwarf/dwarf_codes.h"
#include "elf/container/elf_sections.h"

using namespace kestrix::elf;  // DWARF codes by their names

namespace kestrix::testing {

// An entry must write its values in the order and forms its code declares here. Some codes differ
// only in order, such as A_LABEL and A_LABEL_LATE, or in one form, such as A_FUNC's block1 frame
// base against A_FUNC_LIST's data4.
void declare_common(DwarfBuilder& d) {
    d.declare(A_UNIT, DW_TAG_compile_unit, true,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_addr}});
    d.declare(A_BASE, DW_TAG_base_type, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_byte_size, DW_FORM_data1}, {DW_AT_encoding, DW_FORM_data1}});
    d.declare(A_POINTER, DW_TAG_pointer_type, false, {{DW_AT_byte_size, DW_FORM_data1}, {DW_AT_type, DW_FORM_ref_addr}});
    d.declare(A_VAR, DW_TAG_variable, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_external, DW_FORM_flag}, {DW_AT_type, DW_FORM_ref_addr},
               {DW_AT_location, DW_FORM_block1}});
    d.declare(A_ARRAY, DW_TAG_array_type, true, {{DW_AT_type, DW_FORM_ref_addr}});
    d.declare(A_SUBRANGE, DW_TAG_subrange_type, false, {{DW_AT_count, DW_FORM_data1}});
    d.declare(A_STRUCT, DW_TAG_structure_type, true, {{DW_AT_name, DW_FORM_string}, {DW_AT_byte_size, DW_FORM_data1}});
    d.declare(A_MEMBER, DW_TAG_member, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref_addr},
               {DW_AT_data_member_location, DW_FORM_block1}});
    d.declare(A_FUNC, DW_TAG_subprogram, true,
              {{DW_AT_decl_file, DW_FORM_data1}, {DW_AT_name, DW_FORM_string}, {DW_AT_external, DW_FORM_flag},
               {DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_addr}, {DW_AT_frame_base, DW_FORM_block1}});
    d.declare(A_LABEL, DW_TAG_label, false,
              {{DW_AT_external, DW_FORM_flag}, {DW_AT_name, DW_FORM_string}, {DW_AT_low_pc, DW_FORM_addr}});
    d.declare(A_BITFIELD, DW_TAG_member, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref_addr}, {DW_AT_byte_size, DW_FORM_data1},
               {DW_AT_bit_size, DW_FORM_data1}, {DW_AT_bit_offset, DW_FORM_data1},
               {DW_AT_data_member_location, DW_FORM_block1}});
    d.declare(A_TYPEDEF, DW_TAG_typedef, false, {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref_addr}});
    d.declare(A_FUNC_LIST, DW_TAG_subprogram, true,
              {{DW_AT_decl_file, DW_FORM_data1}, {DW_AT_name, DW_FORM_string}, {DW_AT_external, DW_FORM_flag},
               {DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_addr}, {DW_AT_frame_base, DW_FORM_data4}});
    d.declare(A_PARAM, DW_TAG_formal_parameter, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref_addr}, {DW_AT_location, DW_FORM_block1}});
    d.declare(A_VAR_LIST, DW_TAG_variable, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref_addr}, {DW_AT_location, DW_FORM_data4}});
    d.declare(A_LABEL_LATE, DW_TAG_label, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_external, DW_FORM_flag}, {DW_AT_low_pc, DW_FORM_addr}});
    d.declare(A_VAR_NONAME, DW_TAG_variable, false, {{DW_AT_external, DW_FORM_flag}, {DW_AT_location, DW_FORM_block1}});
    d.declare(A_VOLATILE, DW_TAG_volatile_type, false, {{DW_AT_type, DW_FORM_ref_addr}});
    d.declare(A_FUNC_NOFRAME, DW_TAG_subprogram, true,
              {{DW_AT_decl_file, DW_FORM_data1}, {DW_AT_name, DW_FORM_string}, {DW_AT_external, DW_FORM_flag},
               {DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_addr}});
    d.declare(A_ARRAY_SIZED, DW_TAG_array_type, true, {{DW_AT_type, DW_FORM_ref_addr}, {DW_AT_byte_size, DW_FORM_data1}});
    d.declare(A_CONST, DW_TAG_const_type, false, {{DW_AT_type, DW_FORM_ref_addr}});
    d.declare(A_MEMBER_AT, DW_TAG_member, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_data_member_location, DW_FORM_block1},
               {DW_AT_type, DW_FORM_ref_addr}});
    // Closes the table, so every code is declared before the Module constructor begins its unit.
    d.end_abbrevs();
}

Module::Module() {
    declare_common(d);
    d.begin_unit();
    // Values follow A_UNIT's order. The unit stays open for the helpers and test code until
    // convert() ends it.
    d.entry(A_UNIT).string("C:\\src\\main.c").addr(0x1000).addr(0x2000);
}

std::uint32_t Module::base(const char* name, std::uint8_t size, std::uint8_t encoding) {
    // Taking the offset before writing makes the result the new entry's own offset, for later
    // ref() calls.
    const auto at = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_BASE).string(name).data1(size).data1(encoding);
    return at;
}

std::uint32_t Module::pointer_to(std::uint32_t type) {
    const auto at = static_cast<std::uint32_t>(d.entry_offset());
    // The pointer size is always 4.
    d.entry(A_POINTER).data1(4).ref(type);
    return at;
}

void Module::variable(const char* name, std::uint32_t type, const std::vector<std::uint8_t>& location,
                      std::uint8_t external) {
    // Written in A_VAR's order: name, external flag, type reference, then the location block.
    d.entry(A_VAR).string(name).flag(external).ref(type).block1(location);
}

Converted convert(DwarfBuilder& d, bool tracing, std::uint16_t e_machine) {
    // A builder whose unit is already ended goes to run_passes instead.
    d.end_unit();
    return run_passes(d, tracing, e_machine);
}

Converted convert_quickly(DwarfBuilder& d, bool tracing) {
    const auto start = std::chrono::steady_clock::now();
    Converted c = convert(d, tracing);
    // The measured time includes ending the unit. A slow run fails the expectation but still
    // returns its result.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    return c;
}

Converted run_passes(const DwarfBuilder& d, bool tracing, std::uint16_t e_machine) {
    Converted c;
    // Held by pointer because ElfRun cannot be copied and its context refers to its own members,
    // which must not move when Converted does.
    c.run = std::make_unique<ElfRun>(d.build_elf(e_machine), tracing);
    // The returned PassEnd is not checked.
    c.run->read_sections();
    read_debug_loc(c.run->elf);
    read_debug_info(c.run->elf);
    c.records = parse_struct_records(c.run->symbol_text());
    return c;
}

const StructRecord* find(const Converted& c, const std::string& name) {
    // With duplicate names, the first record in order wins.
    for (const StructRecord& r : c.records)
        if (r.at("name") == name) return &r;
    return nullptr;
}

}  // namespace kestrix::testing
