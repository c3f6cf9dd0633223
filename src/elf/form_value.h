// DWARF 2 attribute values: reading any form, its trace rendering, and
// passing over a whole entry's attributes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "driver/byte_cursor.h"
#include "elf/attribute_specs.h"
#include "elf/dwarf_codes.h"
#include "elf/elf_state.h"

namespace kestrix::elf {

// What a form's value is, whatever its size: the rules of the standard
// reading ask for a class, not for a form.
enum class FormClass : std::uint8_t {
    unknown,         // no form this reader knows: reads nothing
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

// The class of `form`.
FormClass form_class(std::uint32_t form);

// The class of `form` where one form stands for each class
// (FormRules::one_form_per_class): that of the one form DWARF 2 writes for
// it; any other form is of no class the rules use.
constexpr FormClass dwarf2_form_class(std::uint32_t form) {
    switch (form) {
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

// Longest rendering of a value (value_text holds 1023 characters).
constexpr std::size_t value_text_limit = 1023;

// One attribute value in the shapes the walk and the trace need. Every
// read starts it afresh field by field (start_value in form_value.cpp): a
// field added here is reset there too.
struct FormValue {
    std::string text;          // rendering for the trace (at most 1023 characters)
    std::uint64_t number = 0;  // integer forms, addresses, references; 0 for strings and blocks
    std::size_t block_pos = 0;   // block forms: where the block's bytes begin in the input
    std::uint32_t block_len = 0; // block forms: bytes of the block
    std::uint32_t size = 0;      // value_size: bytes the value occupies (without a length prefix)
    std::uint32_t form = 0;      // the form whose value was read (for DW_FORM_indirect, the form it names)
    // The standard reading: the value's class.
    FormClass form_class = FormClass::unknown;
};

// Reads the value of `form` at the cursor into `value`, moving past it. Only
// the low 8 bits of `form` select the reader. Unknown forms read nothing and
// leave `value` unchanged. A known form starts `value` afresh; a value that
// runs past the cursor's end fails the cursor and leaves `value` empty.
//
// Renderings: fixed-size values and blocks show their bytes ("0x" + two
// digits + a blank each), as many whole bytes as fit in 1023 characters;
// LEB128 values show "0x%X"; strings show their first 1023 characters.
// Addresses are elf.address_size bytes; a width above 8 keeps the last
// eight bytes in `number`, a width of 0 reads nothing and gives 0.
// DW_FORM_indirect reads the form code and then the value in that form; a
// chain of indirect codes is followed in a loop (each step consumes input).
// An indirect code that names an unknown form yields the code itself:
// `number` the code, `text` "0x%X" of it, `size` the bytes of the code.
//
// `shown` says which values get their rendering: a value that no trace line
// will show is read without one (strings still give their text, which is
// how names reach the walk; with `none` not even they do).
enum class ValueText { all, strings, none };
void read_form_value(const ElfState& elf, ByteCursor& cursor, std::uint32_t form, FormValue& value,
                     ValueText shown = ValueText::all);

// Passes over the attribute values of one entry, given its decoded
// specifications: stops before a pair that was cut off (where the reader of
// the specifications failed) and when the cursor fails.
void skip_attributes(const ElfState& elf, ByteCursor& cursor, std::span<const DeclaredAttribute> specs);

// A fresh value, field by field: the text keeps its buffer.
inline void start_value(FormValue& value) {
    value.text.clear();
    value.number = 0;
    value.block_pos = 0;
    value.block_len = 0;
    value.size = 0;
    value.form = 0;
    value.form_class = FormClass::unknown;
}

// The standard reading of a number of `size` bytes of class `number_class`,
// as read_form_value reads it without a rendering.
inline void read_plain_number(ByteCursor& cursor, std::uint32_t form, FormClass number_class, std::size_t size,
                              FormValue& value) {
    start_value(value);
    value.form = form;
    value.form_class = number_class;
    if (!cursor.has(size)) {
        cursor.fail();
        return;
    }
    value.number = cursor.number(size);
    value.size = static_cast<std::uint32_t>(size);
}

// The text of a string found in another section; a lookup that fails
// leaves an empty text (the value read stays the offset).
inline void take_text(const Lookup& found, FormValue& value, ValueText shown) {
    value.text.clear();
    if (shown != ValueText::none && found.ok()) value.text.assign(found.text.substr(0, value_text_limit));
}

// References within a unit count from its start; the walk takes them from
// the start of ".debug_info": what is added to such a reference.
inline std::uint64_t unit_reference_base(const ElfState& elf) { return elf.unit.offset - elf.info_window.begin; }

// The value of one declared attribute: read_form_value, and for
// DW_FORM_implicit_const (standard reading) the value the declaration holds.
void read_any_attribute_value(const ElfState& elf, ByteCursor& cursor, const DeclaredAttribute& spec,
                              FormValue& value, ValueText shown);

// The same, with the forms of most attributes a compiler writes (fixed-size
// constants, flags, unit references, section and string offsets) read
// here, inline, when the standard reading needs no rendering of them:
// every attribute of every entry a walk reads, and again at every
// reference followed, comes here.
inline void read_attribute_value(const ElfState& elf, ByteCursor& cursor, const DeclaredAttribute& spec,
                                 FormValue& value, ValueText shown) {
    if (!elf.rules.forms.dwarf2_only && shown != ValueText::all) {
        switch (spec.form) {
            case DW_FORM_data1: return read_plain_number(cursor, spec.form, FormClass::constant, 1, value);
            case DW_FORM_data2: return read_plain_number(cursor, spec.form, FormClass::constant, 2, value);
            case DW_FORM_data4: return read_plain_number(cursor, spec.form, FormClass::constant, 4, value);
            case DW_FORM_flag: return read_plain_number(cursor, spec.form, FormClass::flag, 1, value);
            case DW_FORM_ref4:
                read_plain_number(cursor, spec.form, FormClass::reference, 4, value);
                if (!cursor.failed()) value.number += unit_reference_base(elf);
                return;
            case DW_FORM_sec_offset:
                return read_plain_number(cursor, spec.form, FormClass::section_offset, elf.unit.offset_size, value);
            case DW_FORM_flag_present:
                start_value(value);
                value.form = spec.form;
                value.form_class = FormClass::flag;
                value.number = 1;
                return;
            case DW_FORM_strp: {
                // The offset, then (unless the value is passed over) the
                // text it designates in ".debug_str".
                read_plain_number(cursor, spec.form, FormClass::string, elf.unit.offset_size, value);
                if (cursor.failed() || shown == ValueText::none) return;
                return take_text(elf.standard.str.text_at(elf, value.number), value, shown);
            }
            default: break;
        }
    }
    read_any_attribute_value(elf, cursor, spec, value, shown);
}

}  // namespace kestrix::elf
