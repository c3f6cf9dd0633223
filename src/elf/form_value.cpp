#include "elf/form_value.h"

#include "driver/trace.h"
#include "elf/leb128.h"

namespace kestrix {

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

// Big-endian number of `size` bytes; of a wider one only the last eight
// bytes remain.
std::uint64_t big_endian_number(ByteCursor bytes, std::size_t size) {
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

void read_leb(ByteCursor& cursor, bool is_signed, FormValue& value, ValueText shown) {
    const std::size_t start = cursor.position();
    const std::uint32_t number =
        is_signed ? static_cast<std::uint32_t>(read_sleb128(cursor)) : read_uleb128(cursor);
    if (cursor.failed()) return fail_value(cursor, value);
    value.number = number;
    value.size = static_cast<std::uint32_t>(cursor.position() - start);
    if (shown == ValueText::all) render_number(value.text, number);
}

// A fresh value, field by field: the text keeps its buffer.
void start_value(FormValue& value) {
    value.text.clear();
    value.number = 0;
    value.block_pos = 0;
    value.block_len = 0;
    value.size = 0;
    value.form = 0;
}

bool known_form(std::uint32_t form) {
    // DWARF 2 leaves code 2 (between DW_FORM_addr and DW_FORM_block2) unused.
    constexpr std::uint32_t unused_form_code = 0x02;
    const std::uint32_t code = form & 0xFF;
    return code >= DW_FORM_addr && code <= DW_FORM_indirect && code != unused_form_code;
}

// The value of a form other than DW_FORM_indirect; `value` is fresh.
void read_direct_value(const ElfState& elf, ByteCursor& cursor, std::uint32_t code, FormValue& value,
                       ValueText shown) {
    switch (code) {
        case DW_FORM_addr: return read_fixed(cursor, elf.address_size, value, shown);
        case DW_FORM_block2: {
            const std::uint64_t length = cursor.be16();
            return read_block(cursor, length, value, shown);
        }
        case DW_FORM_block4: {
            const std::uint64_t length = cursor.be32();
            return read_block(cursor, length, value, shown);
        }
        case DW_FORM_data2: return read_fixed(cursor, 2, value, shown);
        case DW_FORM_data4: return read_fixed(cursor, 4, value, shown);
        case DW_FORM_data8: return read_fixed(cursor, 8, value, shown);
        case DW_FORM_string: return read_string(cursor, value, shown);
        case DW_FORM_block: {
            const std::uint64_t length = read_uleb128(cursor);
            return read_block(cursor, length, value, shown);
        }
        case DW_FORM_block1: {
            const std::uint64_t length = cursor.u8();
            return read_block(cursor, length, value, shown);
        }
        case DW_FORM_data1: return read_fixed(cursor, 1, value, shown);
        case DW_FORM_flag: return read_fixed(cursor, 1, value, shown);
        case DW_FORM_sdata: return read_leb(cursor, true, value, shown);
        case DW_FORM_strp: return read_fixed(cursor, 4, value, shown);
        case DW_FORM_udata: return read_leb(cursor, false, value, shown);
        case DW_FORM_ref_addr: return read_fixed(cursor, 4, value, shown);  // 4 bytes whatever address_size is
        case DW_FORM_ref1: return read_fixed(cursor, 1, value, shown);
        case DW_FORM_ref2: return read_fixed(cursor, 2, value, shown);
        case DW_FORM_ref4: return read_fixed(cursor, 4, value, shown);
        case DW_FORM_ref8: return read_fixed(cursor, 8, value, shown);
        case DW_FORM_ref_udata: return read_leb(cursor, false, value, shown);
        default: return;
    }
}

}  // namespace

void read_form_value(const ElfState& elf, ByteCursor& cursor, std::uint32_t form, FormValue& value,
                     ValueText shown) {
    if (!known_form(form)) return;
    start_value(value);
    value.form = form;
    if ((form & 0xFF) != DW_FORM_indirect) return read_direct_value(elf, cursor, form & 0xFF, value, shown);

    // The form code comes first; codes that name DW_FORM_indirect again are
    // followed in a loop, each consuming at least one byte.
    std::uint32_t named = form;
    std::size_t code_start = cursor.position();
    while ((named & 0xFF) == DW_FORM_indirect) {
        code_start = cursor.position();
        named = read_uleb128(cursor);
        if (cursor.failed()) return fail_value(cursor, value);
    }
    value.form = named;
    if (known_form(named)) return read_direct_value(elf, cursor, named & 0xFF, value, shown);
    value.number = named;
    value.size = static_cast<std::uint32_t>(cursor.position() - code_start);
    if (shown == ValueText::all) render_number(value.text, named);
}

void skip_attributes(const ElfState& elf, ByteCursor& cursor, std::span<const DeclaredAttribute> specs) {
    FormValue scratch;
    for (const DeclaredAttribute& spec : specs) {
        if (spec.cut_off) return;
        read_form_value(elf, cursor, spec.form, scratch, ValueText::none);
        if (cursor.failed()) return;
    }
}

}  // namespace kestrix
