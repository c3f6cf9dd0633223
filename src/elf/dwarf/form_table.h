// Every form of DWARF 2 to 5 and the GNU ones this reader knows, in one
// table: its standard name, its class, how its bytes are laid out and what
// its value stands for. The readers of attribute values (the general one
// and the inline fast one, form_value.h), skip_attributes, the abbreviation
// parser, the entry formats of DWARF 5 line headers and the trace's names
// of forms all derive from it: a form is added by one row here (its code in
// dwarf_codes.h).
//
// A reading sees the table through its FormRules (form_layout): the plain
// reading's view keeps DWARF 2's forms only, with DW_FORM_ref_addr always 4
// bytes, DW_FORM_strp its offset only and one form per class.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "elf/dwarf/dwarf_codes.h"
#include "elf/reading_rules.h"

namespace kestrix::elf {

// What a form's value is, whatever its size: the rules ask for a class, not
// for a form.
enum class FormClass : std::uint8_t {
    unknown,         // no form the reading knows: reads nothing
    address,         // addr, addrx*: an address (addrx resolved through ".debug_addr")
    block,           // block*, exprloc: bytes of a location expression
    constant,        // data*, sdata, udata, implicit_const
    flag,            // flag, flag_present
    reference,       // ref*, ref_addr: an offset from the start of ".debug_info"
    string,          // string, strp, strx*, line_strp: a text
    section_offset,  // sec_offset: an offset into another section
    list_index,      // loclistx, rnglistx: an index into a list table
    ignored,         // ref_sig8, ref_sup*, strp_sup, data16: read at their size, not used
};

// How a form's bytes are laid out.
enum class FormSize : std::uint8_t {
    none,               // no form: nothing is read
    fixed,              // `bytes` bytes
    address,            // the unit's address size
    offset,             // the unit's offset size (4, or 8 in 64-bit DWARF)
    reference_address,  // DW_FORM_ref_addr: the address size in version 2, the offset size from version 3
    uleb128,            // an unsigned LEB128 number
    sleb128,            // a signed LEB128 number
    block1,             // a length of 1 byte, then that many bytes
    block2,             // a length of 2 bytes, then the bytes
    block4,             // a length of 4 bytes, then the bytes
    block_uleb128,      // a LEB128 length, then the bytes
    fixed_block,        // `bytes` bytes taken as a block (DW_FORM_data16)
    string,             // a text in place, up to its zero byte
    indirect,           // a LEB128 form code, then a value of that form
    implicit,           // nothing: the value stands in the declaration
    present,            // nothing: the flag is set
};

// What the value read stands for.
enum class FormTarget : std::uint8_t {
    itself,          // the value read
    unit_reference,  // an offset from the start of the unit
    str,             // an offset into ".debug_str"
    line_str,        // an offset into ".debug_line_str"
    str_index,       // an index into the unit's ".debug_str_offsets" entries
    addr_index,      // an index into the unit's ".debug_addr" entries
};

// Where a form was defined.
enum class FormOrigin : std::uint8_t { dwarf2, later, gnu };

struct FormSpec {
    std::uint32_t code = 0;
    std::string_view name;
    FormClass cls = FormClass::unknown;
    FormSize size = FormSize::none;
    std::uint8_t bytes = 0;  // FormSize::fixed and fixed_block
    FormTarget target = FormTarget::itself;
    FormOrigin origin = FormOrigin::dwarf2;
    // The directory and file-name entry formats of a DWARF 5 line header may
    // use it (DW_LNCT_path, directory_index, timestamp, size, MD5).
    bool in_entry_formats = false;
};

inline constexpr std::size_t form_count = 47;

// The table, in code order.
constexpr std::array<FormSpec, form_count> make_form_specs() {
    using C = FormClass;
    using S = FormSize;
    using T = FormTarget;
    constexpr FormOrigin two = FormOrigin::dwarf2, later = FormOrigin::later, gnu = FormOrigin::gnu;
    constexpr bool entry = true;  // in_entry_formats
    return {{
        {DW_FORM_addr, "DW_FORM_addr", C::address, S::address, 0, T::itself, two, false},
        {DW_FORM_block2, "DW_FORM_block2", C::block, S::block2, 0, T::itself, two, false},
        {DW_FORM_block4, "DW_FORM_block4", C::block, S::block4, 0, T::itself, two, false},
        {DW_FORM_data2, "DW_FORM_data2", C::constant, S::fixed, 2, T::itself, two, entry},
        {DW_FORM_data4, "DW_FORM_data4", C::constant, S::fixed, 4, T::itself, two, entry},
        {DW_FORM_data8, "DW_FORM_data8", C::constant, S::fixed, 8, T::itself, two, entry},
        {DW_FORM_string, "DW_FORM_string", C::string, S::string, 0, T::itself, two, entry},
        {DW_FORM_block, "DW_FORM_block", C::block, S::block_uleb128, 0, T::itself, two, entry},
        {DW_FORM_block1, "DW_FORM_block1", C::block, S::block1, 0, T::itself, two, false},
        {DW_FORM_data1, "DW_FORM_data1", C::constant, S::fixed, 1, T::itself, two, entry},
        {DW_FORM_flag, "DW_FORM_flag", C::flag, S::fixed, 1, T::itself, two, false},
        {DW_FORM_sdata, "DW_FORM_sdata", C::constant, S::sleb128, 0, T::itself, two, false},
        {DW_FORM_strp, "DW_FORM_strp", C::string, S::offset, 0, T::str, two, entry},
        {DW_FORM_udata, "DW_FORM_udata", C::constant, S::uleb128, 0, T::itself, two, entry},
        {DW_FORM_ref_addr, "DW_FORM_ref_addr", C::reference, S::reference_address, 0, T::itself, two, false},
        {DW_FORM_ref1, "DW_FORM_ref1", C::reference, S::fixed, 1, T::unit_reference, two, false},
        {DW_FORM_ref2, "DW_FORM_ref2", C::reference, S::fixed, 2, T::unit_reference, two, false},
        {DW_FORM_ref4, "DW_FORM_ref4", C::reference, S::fixed, 4, T::unit_reference, two, false},
        {DW_FORM_ref8, "DW_FORM_ref8", C::reference, S::fixed, 8, T::unit_reference, two, false},
        {DW_FORM_ref_udata, "DW_FORM_ref_udata", C::reference, S::uleb128, 0, T::unit_reference, two, false},
        // Its value has the class of the form it names.
        {DW_FORM_indirect, "DW_FORM_indirect", C::ignored, S::indirect, 0, T::itself, two, false},
        {DW_FORM_sec_offset, "DW_FORM_sec_offset", C::section_offset, S::offset, 0, T::itself, later, false},
        {DW_FORM_exprloc, "DW_FORM_exprloc", C::block, S::block_uleb128, 0, T::itself, later, false},
        {DW_FORM_flag_present, "DW_FORM_flag_present", C::flag, S::present, 0, T::itself, later, false},
        {DW_FORM_strx, "DW_FORM_strx", C::string, S::uleb128, 0, T::str_index, later, entry},
        {DW_FORM_addrx, "DW_FORM_addrx", C::address, S::uleb128, 0, T::addr_index, later, false},
        {DW_FORM_ref_sup4, "DW_FORM_ref_sup4", C::ignored, S::fixed, 4, T::itself, later, false},
        {DW_FORM_strp_sup, "DW_FORM_strp_sup", C::ignored, S::offset, 0, T::itself, later, entry},
        {DW_FORM_data16, "DW_FORM_data16", C::ignored, S::fixed_block, 16, T::itself, later, entry},
        {DW_FORM_line_strp, "DW_FORM_line_strp", C::string, S::offset, 0, T::line_str, later, entry},
        {DW_FORM_ref_sig8, "DW_FORM_ref_sig8", C::ignored, S::fixed, 8, T::itself, later, false},
        {DW_FORM_implicit_const, "DW_FORM_implicit_const", C::constant, S::implicit, 0, T::itself, later, false},
        {DW_FORM_loclistx, "DW_FORM_loclistx", C::list_index, S::uleb128, 0, T::itself, later, false},
        {DW_FORM_rnglistx, "DW_FORM_rnglistx", C::list_index, S::uleb128, 0, T::itself, later, false},
        {DW_FORM_ref_sup8, "DW_FORM_ref_sup8", C::ignored, S::fixed, 8, T::itself, later, false},
        {DW_FORM_strx1, "DW_FORM_strx1", C::string, S::fixed, 1, T::str_index, later, entry},
        {DW_FORM_strx2, "DW_FORM_strx2", C::string, S::fixed, 2, T::str_index, later, entry},
        {DW_FORM_strx3, "DW_FORM_strx3", C::string, S::fixed, 3, T::str_index, later, entry},
        {DW_FORM_strx4, "DW_FORM_strx4", C::string, S::fixed, 4, T::str_index, later, entry},
        {DW_FORM_addrx1, "DW_FORM_addrx1", C::address, S::fixed, 1, T::addr_index, later, false},
        {DW_FORM_addrx2, "DW_FORM_addrx2", C::address, S::fixed, 2, T::addr_index, later, false},
        {DW_FORM_addrx3, "DW_FORM_addrx3", C::address, S::fixed, 3, T::addr_index, later, false},
        {DW_FORM_addrx4, "DW_FORM_addrx4", C::address, S::fixed, 4, T::addr_index, later, false},
        // Read at their sizes, so that nothing after them shifts; their
        // indexes and offsets point into files this reader does not read.
        {DW_FORM_GNU_addr_index, "DW_FORM_GNU_addr_index", C::address, S::uleb128, 0, T::itself, gnu, false},
        {DW_FORM_GNU_str_index, "DW_FORM_GNU_str_index", C::string, S::uleb128, 0, T::itself, gnu, false},
        {DW_FORM_GNU_ref_alt, "DW_FORM_GNU_ref_alt", C::ignored, S::offset, 0, T::itself, gnu, false},
        {DW_FORM_GNU_strp_alt, "DW_FORM_GNU_strp_alt", C::ignored, S::offset, 0, T::itself, gnu, false},
    }};
}

inline constexpr std::array<FormSpec, form_count> form_specs = make_form_specs();

// Every row holds a form, each code once, in ascending order.
constexpr bool rows_in_code_order() {
    for (std::size_t row = 0; row < form_specs.size(); ++row)
        if (form_specs[row].code == 0 || (row > 0 && form_specs[row - 1].code >= form_specs[row].code)) return false;
    return true;
}
static_assert(rows_in_code_order());

// Codes below this are found by their index (the forms of DWARF 2 to 5);
// the GNU ones by a search.
inline constexpr std::uint32_t direct_form_codes = DW_FORM_addrx4 + 1;

constexpr std::array<std::int8_t, direct_form_codes> make_form_index() {
    std::array<std::int8_t, direct_form_codes> index{};
    for (std::int8_t& i : index) i = -1;
    for (std::size_t row = 0; row < form_specs.size(); ++row)
        if (form_specs[row].code < direct_form_codes) index[form_specs[row].code] = static_cast<std::int8_t>(row);
    return index;
}
inline constexpr std::array<std::int8_t, direct_form_codes> form_index = make_form_index();

// The row of `code`, or null for a code that is no form.
constexpr const FormSpec* find_form(std::uint32_t code) {
    if (code < direct_form_codes) return form_index[code] < 0 ? nullptr : &form_specs[static_cast<std::size_t>(form_index[code])];
    for (const FormSpec& spec : form_specs)
        if (spec.code == code) return &spec;
    return nullptr;
}

constexpr bool is_block_size(FormSize size) {
    return size == FormSize::block1 || size == FormSize::block2 || size == FormSize::block4 ||
           size == FormSize::block_uleb128;
}

// True for the block forms of the table (block1, block2, block4, block,
// exprloc), by their exact code: their values' numbers are their first
// bytes.
constexpr bool is_block_form(std::uint32_t code) {
    const FormSpec* spec = find_form(code);
    return spec && is_block_size(spec->size);
}

// The class of `code` where one form stands for each class
// (FormRules::one_form_per_class): that of the one form DWARF 2 writes for
// it, by its exact code; any other form is of no class the rules use.
constexpr FormClass dwarf2_form_class(std::uint32_t code) {
    switch (code) {
        case DW_FORM_string: return FormClass::string;
        case DW_FORM_ref_addr: return FormClass::reference;
        case DW_FORM_flag: return FormClass::flag;
        case DW_FORM_addr: return FormClass::address;
        case DW_FORM_block1: return FormClass::block;
        case DW_FORM_data1: return FormClass::constant;
        case DW_FORM_data4: return FormClass::section_offset;  // a location list's offset
        default: return FormClass::ignored;
    }
}

// How the fast reader (read_fixed_value, form_value.h) takes a form, worked
// out from its layout when its declaration is read: the values of fixed
// size that are what most attributes of a compiler's module hold, each
// size its own case so that the read is one load. Every other form is left
// to the general reader.
enum class FastRead : std::uint8_t {
    general,
    fixed1, fixed2, fixed4, fixed8,   // the value itself
    ref1, ref2, ref4, ref8,           // an offset from the unit's start
    offset,                           // the unit's offset size, the value itself
    str_offset, line_str_offset,      // the unit's offset size, the text it designates
    present,                          // nothing: the flag is set
};

// An offset of the unit's offset size: the value itself, or a text's.
constexpr FastRead fast_offset_read(FormTarget target) {
    switch (target) {
        case FormTarget::itself: return FastRead::offset;
        case FormTarget::str: return FastRead::str_offset;
        case FormTarget::line_str: return FastRead::line_str_offset;
        default: return FastRead::general;
    }
}

// A number of 1, 2, 4 or 8 bytes: the value itself, or a unit reference.
constexpr FastRead fast_fixed_read(std::uint8_t bytes, FormTarget target) {
    constexpr FastRead itself[] = {FastRead::fixed1, FastRead::fixed2, FastRead::fixed4, FastRead::fixed8};
    constexpr FastRead reference[] = {FastRead::ref1, FastRead::ref2, FastRead::ref4, FastRead::ref8};
    const int size_index = bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : bytes == 8 ? 3 : -1;
    if (size_index < 0) return FastRead::general;
    if (target == FormTarget::itself) return itself[size_index];
    if (target == FormTarget::unit_reference) return reference[size_index];
    return FastRead::general;
}

constexpr FastRead fast_read(FormSize size, std::uint8_t bytes, FormTarget target) {
    switch (size) {
        case FormSize::present: return FastRead::present;
        case FormSize::offset: return fast_offset_read(target);
        case FormSize::fixed: return fast_fixed_read(bytes, target);
        default: return FastRead::general;
    }
}

// A form as one reading sees it: how to read its value and what the rules
// take it for.
struct FormLayout {
    FormSize size = FormSize::none;  // none: the reading knows no such form
    std::uint8_t bytes = 0;
    FormClass cls = FormClass::unknown;
    FormTarget target = FormTarget::itself;
    bool wide_leb128 = false;  // LEB128 numbers and lengths of 64 bits, else 32
    FastRead fast = FastRead::general;
    bool known() const { return size != FormSize::none; }
};

// The table seen through a reading's FormRules.
constexpr FormLayout form_layout(const FormRules& rules, std::uint32_t code) {
    const FormSpec* spec = find_form(rules.dwarf2_only ? code & 0xFF : code);
    if (!spec || (rules.dwarf2_only && spec->origin != FormOrigin::dwarf2)) return {};
    FormLayout layout{spec->size, spec->bytes, spec->cls, spec->target, rules.wide_leb128, FastRead::general};
    if (rules.one_form_per_class) layout.cls = dwarf2_form_class(code);
    if (rules.ref_addr_four_bytes && layout.size == FormSize::reference_address) {
        layout.size = FormSize::fixed;
        layout.bytes = 4;
    }
    if (!rules.targets_followed) layout.target = FormTarget::itself;
    layout.fast = fast_read(layout.size, layout.bytes, layout.target);
    return layout;
}

// The trace's name of a form: the standard's name of a form of DWARF 2,
// and of a later one where `later_names`; else none (empty).
constexpr std::string_view traced_form_name(std::uint32_t code, bool later_names) {
    const FormSpec* spec = find_form(code);
    if (!spec || spec->origin == FormOrigin::gnu || (spec->origin == FormOrigin::later && !later_names)) return {};
    return spec->name;
}

}  // namespace kestrix::elf
