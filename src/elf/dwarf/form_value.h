// Attribute values of every form of the form table (form_table.h): reading
// one, its trace rendering, and passing over a whole entry's attributes.
// How a value is read comes from its form's layout in the reading's view of
// the table, nowhere else.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "driver/byte_cursor.h"
#include "elf/dwarf/attribute_specs.h"
#include "elf/dwarf/dwarf_codes.h"
#include "elf/elf_state.h"
#include "elf/dwarf/dwarf_sections.h"
#include "elf/dwarf/form_table.h"
#include "elf/dwarf/unit_encoding.h"

namespace kestrix::elf {

// Longest rendering of a value (value_text holds 1023 characters).
constexpr std::size_t value_text_limit = 1023;

// One attribute value in the shapes the walk and the trace need. Every
// read starts it afresh field by field (start_value): a field added here is
// reset there too.
struct FormValue {
    std::string text;          // rendering for the trace (at most 1023 characters)
    std::uint64_t number = 0;  // integer forms, addresses, references; 0 for strings and blocks
    std::size_t block_pos = 0;   // block forms: where the block's bytes begin in the input
    std::uint32_t block_len = 0; // block forms: bytes of the block
    std::uint32_t size = 0;      // value_size: bytes the value occupies (without a length prefix)
    std::uint32_t form = 0;      // the form whose value was read (for DW_FORM_indirect, the form it names)
    FormClass form_class = FormClass::unknown;  // the form's class in the reading's view
};

// Reads the value of `form` at the cursor into `value`, moving past it, as
// the form's layout in the reading's view of the table says (form_layout),
// in the encoding of the unit being read.
// A form the reading does not know reads nothing and leaves `value`
// unchanged. A known form starts `value` afresh; a value that runs past the
// cursor's end fails the cursor and leaves `value` empty.
//
// Renderings: fixed-size values and blocks show their bytes ("0x" + two
// digits + a blank each), as many whole bytes as fit in 1023 characters;
// LEB128 values show "0x%X" of their low 32 bits; strings show their first
// 1023 characters; a text held elsewhere (strp, line_strp, strx*, where the
// reading follows them) shows that text. Addresses are of the address size;
// a width above 8 keeps the last eight bytes in `number`, a width of 0
// reads nothing and gives 0. DW_FORM_indirect reads the form code and then
// the value in that form; a chain of indirect codes is followed in a loop
// (each step consumes input). An indirect code that names no form yields
// the code itself where the rules say so (`number` the code, `text` "0x%X"
// of it, `size` the bytes of the code), else nothing.
//
// `shown` says which values get their rendering: a value that no trace line
// will show is read without one (strings still give their text, which is
// how names reach the walk; with `none` not even they do).
enum class ValueText { all, strings, none };
void read_form_value(const ElfState& elf, const UnitEncoding& unit, ByteCursor& cursor, std::uint32_t form,
                     FormValue& value, ValueText shown = ValueText::all);

// Passes over the attribute values of one entry, given its decoded
// specifications: stops before a pair that was cut off (where the reader of
// the specifications failed) and when the cursor fails.
void skip_attributes(const ElfState& elf, const UnitEncoding& unit, ByteCursor& cursor,
                     std::span<const DeclaredAttribute> specs);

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

// The text of a string found in another section; a lookup that fails
// leaves an empty text (the value read stays the offset).
inline void take_text(const Lookup& found, FormValue& value, ValueText shown) {
    value.text.clear();
    if (shown != ValueText::none && found.ok()) value.text.assign(found.text.substr(0, value_text_limit));
}

// References within a unit count from its start; the walk takes them from
// the start of the unit's section: what is added to such a reference.
inline std::uint64_t unit_reference_base(const UnitEncoding& unit) { return unit.offset - unit.section_begin; }

// The value of one declared attribute: read_form_value, and for
// DW_FORM_implicit_const the value the declaration holds.
void read_any_attribute_value(const ElfState& elf, const UnitEncoding& unit, ByteCursor& cursor,
                              const DeclaredAttribute& spec, FormValue& value, ValueText shown);

// The value of a form whose layout is a number of `size` bytes, as the
// general reader reads it without a rendering: what the fast reader below
// takes inline.
inline void read_fixed_number(ByteCursor& cursor, const DeclaredAttribute& spec, std::size_t size,
                              FormValue& value) {
    start_value(value);
    value.form = spec.form;
    value.form_class = spec.layout.cls;
    if (!cursor.has(size)) {
        cursor.fail();
        return;
    }
    value.number = cursor.number(size);
    value.size = static_cast<std::uint32_t>(size);
}

// The same for a unit reference: counted from the start of ".debug_info".
inline void read_unit_reference(const UnitEncoding& unit, ByteCursor& cursor, const DeclaredAttribute& spec,
                                std::size_t size, FormValue& value) {
    read_fixed_number(cursor, spec, size, value);
    if (!cursor.failed()) value.number += unit_reference_base(unit);
}

// The same for the offset of a text in a string section, and the text
// unless the value is passed over.
inline void read_text_offset(const ElfState& elf, const UnitEncoding& unit, DebugSection section, ByteCursor& cursor,
                             const DeclaredAttribute& spec, FormValue& value, ValueText shown) {
    read_fixed_number(cursor, spec, unit.offset_size, value);
    if (cursor.failed() || shown == ValueText::none) return;
    take_text(text_at(elf.file, section, value.number), value, shown);
}

// The fast reader: the values of fixed size (constants, flags, references,
// section offsets, offsets of texts in ".debug_str" and ".debug_line_str")
// and DW_FORM_flag_present, read here, inline, as the layout its
// declaration holds says (FastRead), when no rendering of them is needed.
// False for the others, which the general reader takes.
inline bool read_fixed_value(const ElfState& elf, const UnitEncoding& unit, ByteCursor& cursor,
                             const DeclaredAttribute& spec, FormValue& value, ValueText shown) {
    switch (spec.layout.fast) {
        case FastRead::general: return false;
        case FastRead::fixed1: read_fixed_number(cursor, spec, 1, value); return true;
        case FastRead::fixed2: read_fixed_number(cursor, spec, 2, value); return true;
        case FastRead::fixed4: read_fixed_number(cursor, spec, 4, value); return true;
        case FastRead::fixed8: read_fixed_number(cursor, spec, 8, value); return true;
        case FastRead::ref1: read_unit_reference(unit, cursor, spec, 1, value); return true;
        case FastRead::ref2: read_unit_reference(unit, cursor, spec, 2, value); return true;
        case FastRead::ref4: read_unit_reference(unit, cursor, spec, 4, value); return true;
        case FastRead::ref8: read_unit_reference(unit, cursor, spec, 8, value); return true;
        case FastRead::offset: read_fixed_number(cursor, spec, unit.offset_size, value); return true;
        case FastRead::str_offset:
            read_text_offset(elf, unit, DebugSection::str, cursor, spec, value, shown);
            return true;
        case FastRead::line_str_offset:
            read_text_offset(elf, unit, DebugSection::line_str, cursor, spec, value, shown);
            return true;
        case FastRead::present:
            start_value(value);
            value.form = spec.form;
            value.form_class = spec.layout.cls;
            value.number = 1;
            return true;
    }
    return false;
}

// The value of one declared attribute, by the fast reader where it can
// (every attribute of every entry a walk reads, and again at every
// reference followed, comes here), else by the general one.
inline void read_attribute_value(const ElfState& elf, const UnitEncoding& unit, ByteCursor& cursor,
                                 const DeclaredAttribute& spec, FormValue& value, ValueText shown) {
    if (shown != ValueText::all && read_fixed_value(elf, unit, cursor, spec, value, shown)) return;
    read_any_attribute_value(elf, unit, cursor, spec, value, shown);
}

}  // namespace kestrix::elf
