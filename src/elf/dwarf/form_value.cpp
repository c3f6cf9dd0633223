#include "elf/dwarf/form_value.h"

#include "driver/trace.h"
#include "elf/dwarf/leb128.h"

namespace kestrix::elf {

namespace {

// Each rendered byte takes five characters ("0x", two digits, a blank).
constexpr std::size_t rendered_byte_limit = value_text_limit / 5;

void render_value_bytes(std::string& text, ByteCursor bytes, std::size_t count) {
    render_fields(text, bytes, count < rendered_byte_limit ? count : rendered_byte_limit, 1);
}

// A value that does not fit before the cursor's end.
void fail_value(ByteCursor& cursor, FormValue& value) {
    cursor.fail();
    value.text.clear();
    value.number = 0;
    value.block_pos = 0;
    value.block_len = 0;
    value.size = 0;
}

// A number of `size` bytes in the cursor's byte order; of a wider one only
// the last eight bytes of the big-endian reading remain.
std::uint64_t big_endian_number(ByteCursor bytes, std::size_t size) {
    if (size <= 8) return bytes.number(size);
    std::uint64_t number = 0;
    for (std::size_t i = 0; i < size; ++i) number = (number << 8) | bytes.u8();
    return number;
}

// "0x%X" of a LEB128 value.
void render_number(std::string& text, std::uint32_t number) {
    text = "0x";
    append_hex(text, number, 1);
}

void read_fixed(ByteCursor& cursor, std::size_t size, FormValue& value, ValueText shown) {
    if (!cursor.has(size)) return fail_value(cursor, value);
    const ByteCursor bytes = cursor;
    value.number = big_endian_number(bytes, size);
    value.size = static_cast<std::uint32_t>(size);
    if (shown == ValueText::all) render_value_bytes(value.text, bytes, size);
    cursor.skip(size);
}

void read_block(ByteCursor& cursor, std::uint64_t length, FormValue& value, ValueText shown) {
    if (cursor.failed() || !cursor.has(length)) return fail_value(cursor, value);
    value.block_pos = cursor.position();
    value.block_len = static_cast<std::uint32_t>(length);
    value.size = static_cast<std::uint32_t>(length);
    if (shown == ValueText::all) render_value_bytes(value.text, cursor, length);
    cursor.skip(length);
}

void read_string(ByteCursor& cursor, FormValue& value, ValueText shown) {
    std::string_view text = cursor.c_string();
    if (cursor.failed()) return fail_value(cursor, value);
    if (shown != ValueText::none) value.text.assign(text.substr(0, value_text_limit));
    value.size = static_cast<std::uint32_t>(text.size() + 1);
}

// An unsigned or signed LEB128 number of 64 bits, or of 32 (then kept as
// an unsigned 32-bit number).
std::uint64_t read_leb128(ByteCursor& cursor, bool is_signed, bool wide) {
    if (wide) return is_signed ? static_cast<std::uint64_t>(read_sleb128_64(cursor)) : read_uleb128_64(cursor);
    return is_signed ? static_cast<std::uint32_t>(read_sleb128(cursor)) : read_uleb128(cursor);
}

void read_leb(ByteCursor& cursor, bool is_signed, bool wide, FormValue& value, ValueText shown) {
    const std::size_t start = cursor.position();
    const std::uint64_t number = read_leb128(cursor, is_signed, wide);
    if (cursor.failed()) return fail_value(cursor, value);
    value.number = number;
    value.size = static_cast<std::uint32_t>(cursor.position() - start);
    if (shown == ValueText::all) render_number(value.text, static_cast<std::uint32_t>(number));
}

// The bytes of a fixed-size layout in the unit being read.
std::size_t fixed_size(const UnitEncoding& unit, const FormLayout& layout) {
    switch (layout.size) {
        case FormSize::address: return unit.address_size;
        case FormSize::offset: return unit.offset_size;
        case FormSize::reference_address: return unit.version <= 2 ? unit.address_size : unit.offset_size;
        default: return layout.bytes;
    }
}

// A block's length, before its bytes.
std::uint64_t block_length(ByteCursor& cursor, const FormLayout& layout) {
    switch (layout.size) {
        case FormSize::block1: return cursor.u8();
        case FormSize::block2: return cursor.u16();
        case FormSize::block4: return cursor.u32();
        default: return layout.wide_leb128 ? read_uleb128_64(cursor) : read_uleb128(cursor);
    }
}

// The bytes of a value laid out as `layout`; `value` is fresh.
void read_laid_out(const UnitEncoding& unit, ByteCursor& cursor, const FormLayout& layout, FormValue& value,
                   ValueText shown) {
    switch (layout.size) {
        case FormSize::fixed:
        case FormSize::address:
        case FormSize::offset:
        case FormSize::reference_address: return read_fixed(cursor, fixed_size(unit, layout), value, shown);
        case FormSize::uleb128: return read_leb(cursor, false, layout.wide_leb128, value, shown);
        case FormSize::sleb128: return read_leb(cursor, true, layout.wide_leb128, value, shown);
        case FormSize::block1:
        case FormSize::block2:
        case FormSize::block4:
        case FormSize::block_uleb128: {
            const std::uint64_t length = block_length(cursor, layout);
            return read_block(cursor, length, value, shown);
        }
        case FormSize::fixed_block: return read_block(cursor, layout.bytes, value, shown);
        case FormSize::string: return read_string(cursor, value, shown);
        case FormSize::present:
            value.number = 1;
            if (shown == ValueText::all) value.text = "0x01 ";
            return;
        case FormSize::implicit:  // the value stands in the declaration
        case FormSize::indirect:
        case FormSize::none: return;
    }
}

// strx forms: the index into the unit's ".debug_str_offsets" entries.
void resolve_string_index(const ElfFile& file, const UnitEncoding& unit, std::uint64_t index, FormValue& value,
                          ValueText shown) {
    const Lookup offset = entry_at(file, DebugSection::str_offsets, unit.bases.str_offsets, index, unit.offset_size);
    if (!offset.ok()) return take_text(offset, value, shown);
    take_text(text_at(file, DebugSection::str, offset.value), value, shown);
}

// addrx forms: the index into the unit's ".debug_addr" entries.
void resolve_address_index(const ElfFile& file, const UnitEncoding& unit, std::uint64_t index, FormValue& value) {
    const Lookup address = entry_at(file, DebugSection::addr, unit.bases.addr, index, unit.address_size);
    value.number = address.ok() ? address.value : 0;
}

// What a value that stands for another designates (FormTarget). A value
// passed over needs no text.
void follow_target(const ElfState& elf, const UnitEncoding& unit, FormTarget target, FormValue& value,
                   ValueText shown) {
    switch (target) {
        case FormTarget::itself: return;
        case FormTarget::unit_reference: value.number += unit_reference_base(unit); return;
        case FormTarget::str:
            if (shown == ValueText::none) return value.text.clear();
            return take_text(text_at(elf.file, DebugSection::str, value.number), value, shown);
        case FormTarget::line_str:
            if (shown == ValueText::none) return value.text.clear();
            return take_text(text_at(elf.file, DebugSection::line_str, value.number), value, shown);
        case FormTarget::str_index:
            if (shown == ValueText::none) return value.text.clear();
            return resolve_string_index(elf.file, unit, value.number, value, shown);
        case FormTarget::addr_index: return resolve_address_index(elf.file, unit, value.number, value);
    }
}

// DW_FORM_indirect: the form code comes first; codes that name
// DW_FORM_indirect again are followed in a loop, each consuming at least
// one byte. `layout` becomes that of the form named. False when no value
// follows: the code was cut off, or names no form of the reading's.
bool read_named_form(const FormRules& rules, ByteCursor& cursor, FormValue& value, FormLayout& layout,
                     ValueText shown) {
    std::uint32_t named = value.form;
    std::size_t code_start = cursor.position();
    while (layout.size == FormSize::indirect) {
        code_start = cursor.position();
        named = read_uleb128(cursor);
        if (cursor.failed()) {
            fail_value(cursor, value);
            return false;
        }
        layout = form_layout(rules, named);
    }
    value.form = named;
    if (layout.known()) return true;
    if (rules.unknown_indirect_yields_code) {
        value.number = named;
        value.size = static_cast<std::uint32_t>(cursor.position() - code_start);
        if (shown == ValueText::all) render_number(value.text, named);
    }
    return false;
}

}  // namespace

void read_form_value(const ElfState& elf, const UnitEncoding& unit, ByteCursor& cursor, std::uint32_t form,
                     FormValue& value, ValueText shown) {
    const FormRules& rules = elf.rules.forms;
    FormLayout layout = form_layout(rules, form);
    if (!layout.known()) return;
    start_value(value);
    value.form = form;
    if (layout.size == FormSize::indirect && !read_named_form(rules, cursor, value, layout, shown)) return;
    value.form_class = layout.cls;
    read_laid_out(unit, cursor, layout, value, shown);
    if (!cursor.failed()) follow_target(elf, unit, layout.target, value, shown);
}

void read_any_attribute_value(const ElfState& elf, const UnitEncoding& unit, ByteCursor& cursor,
                              const DeclaredAttribute& spec, FormValue& value, ValueText shown) {
    read_form_value(elf, unit, cursor, spec.form, value, shown);
    // The value's form, read now or (a form the reading does not know) left
    // from before, takes its value from the declaration.
    if (form_layout(elf.rules.forms, value.form).size != FormSize::implicit) return;
    value.number = static_cast<std::uint64_t>(spec.implicit_value);
    if (shown == ValueText::all) render_number(value.text, static_cast<std::uint32_t>(value.number));
}

void skip_attributes(const ElfState& elf, const UnitEncoding& unit, ByteCursor& cursor,
                     std::span<const DeclaredAttribute> specs) {
    FormValue scratch;
    for (const DeclaredAttribute& spec : specs) {
        if (spec.cut_off) return;
        read_attribute_value(elf, unit, cursor, spec, scratch, ValueText::none);
        if (cursor.failed()) return;
    }
}

}  // namespace kestrix::elf
