/*
 * Reads DWARF attribute values in one of two readings chosen by elf.rules.forms.dwarf2_only. The
 * DWARF 2 reading dispatches on the form's low byte through read_direct_value. The standard
 * reading first classifies the form with form_class, then handles the forms DWARF 3 to 5 and the
 * GNU extensions add, and hands the remaining forms to the same DWARF 2 readers. Both readings
 * follow DW_FORM_indirect chains and start a known form's value afresh; a value that does not fit
 * fails the cursor and empties the value. String and address indexes are looked up through
 * elf.standard with elf.unit and elf.bases, so these must describe the unit being walked.
 */
#include "elf/form_value.h"

#include "driver/trace.h"
#include "elf/leb128.h"

namespace kestrix::elf {

namespace {

// Each rendered byte takes five characters ("0x", two digits, a blank).
constexpr std::size_t rendered_byte_limit = value_text_limit / 5;

// The cap is 1023 / 5 = 204 bytes, so a 300-byte block shows only its first 204 bytes, which is
// 1020 characters; `bytes` is a by-value copy, so rendering moves no caller's cursor.
void render_value_bytes(std::string& text, ByteCursor bytes, std::size_t count) {
    render_fields(text, bytes, count < rendered_byte_limit ? count : rendered_byte_limit, 1);
}

// A value that does not fit before the cursor's end.
void fail_value(ByteCursor& cursor, FormValue& value) {
    // form and form_class keep what the caller set; everything read so far is dropped, so the
    // caller sees an empty value beside a failed cursor.
    cursor.fail();
    value.text.clear();
    value.number = 0;
    value.block_pos = 0;
    value.block_len = 0;
    value.size = 0;
}

// A number of `size` bytes in the cursor's byte order (big-endian but for
// a little-endian file read with "-g"); of a wider one only the last eight
// bytes of the big-endian reading remain.
std::uint64_t big_endian_number(ByteCursor bytes, std::size_t size) {
    // Up to eight bytes go through the cursor's own reader and its byte order; wider values are
    // shifted in byte by byte, so of 10 bytes the first two fall off the top.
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
    // Checking the whole width first makes a value that straddles the end fail as a whole instead
    // of yielding a partial number.
    if (!cursor.has(size)) return fail_value(cursor, value);
    // A copy to read and render from, so the real cursor moves once, by skip, after both are done.
    const ByteCursor bytes = cursor;
    value.number = big_endian_number(bytes, size);
    value.size = static_cast<std::uint32_t>(size);
    if (shown == ValueText::all) render_value_bytes(value.text, bytes, size);
    cursor.skip(size);
}

void read_block(ByteCursor& cursor, std::uint64_t length, FormValue& value, ValueText shown) {
    // The length comes from an earlier read (u8, u16, u32 or ULEB128) that may itself have failed,
    // so that is checked before the length is used.
    if (cursor.failed() || !cursor.has(length)) return fail_value(cursor, value);
    // Worked: a DW_FORM_block1 of length 3 whose prefix is at 0x40 gives block_pos 0x41 and size
    // 3, and the cursor ends at 0x44.
    value.block_pos = cursor.position();
    value.block_len = static_cast<std::uint32_t>(length);
    value.size = static_cast<std::uint32_t>(length);
    if (shown == ValueText::all) render_value_bytes(value.text, cursor, length);
    cursor.skip(length);
}

void read_string(ByteCursor& cursor, FormValue& value, ValueText shown) {
    std::string_view text = cursor.c_string();
    if (cursor.failed()) return fail_value(cursor, value);
    // Under `strings` the text is kept, since names reach the walk this way; only `none` drops it.
    if (shown != ValueText::none) value.text.assign(text.substr(0, value_text_limit));
    // The terminating zero is counted: "abc" occupies 4 bytes.
    value.size = static_cast<std::uint32_t>(text.size() + 1);
}

void read_leb(ByteCursor& cursor, bool is_signed, FormValue& value, ValueText shown) {
    // size comes from the positions, so it is the encoded length: bytes 0x80 0x01 give number 0x80
    // and size 2.
    const std::size_t start = cursor.position();
    // A signed value keeps its low 32 bits in two's complement, so -1 becomes 0xFFFFFFFF.
    const std::uint32_t number =
        is_signed ? static_cast<std::uint32_t>(read_sleb128(cursor)) : read_uleb128(cursor);
    if (cursor.failed()) return fail_value(cursor, value);
    value.number = number;
    value.size = static_cast<std::uint32_t>(cursor.position() - start);
    if (shown == ValueText::all) render_number(value.text, number);
}

bool known_form(std::uint32_t form) {
    // DWARF 2 leaves code 2 (between DW_FORM_addr and DW_FORM_block2) unused.
    constexpr std::uint32_t unused_form_code = 0x02;
    // Only the low byte counts, so any higher bits of the form are ignored here and in
    // read_form_value.
    const std::uint32_t code = form & 0xFF;
    return code >= DW_FORM_addr && code <= DW_FORM_indirect && code != unused_form_code;
}

// The value of a form other than DW_FORM_indirect; `value` is fresh.
void read_direct_value(const ElfState& elf, ByteCursor& cursor, std::uint32_t code, FormValue& value,
                       ValueText shown) {
    // default reads nothing and leaves the value as its caller started it.
    switch (code) {
        case DW_FORM_addr: return read_fixed(cursor, elf.address_size, value, shown);
        case DW_FORM_block2: {
            // The prefix is read in the cursor's byte order; if that read fails, read_block
            // catches it.
            const std::uint64_t length = cursor.u16();
            return read_block(cursor, length, value, shown);
        }
        case DW_FORM_block4: {
            const std::uint64_t length = cursor.u32();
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

// ---- the standard reading ----

// GNU extensions that GCC writes with -gsplit-dwarf or dwz; read at their
// sizes so that nothing after them shifts.
constexpr std::uint32_t DW_FORM_GNU_addr_index = 0x1f01;
constexpr std::uint32_t DW_FORM_GNU_str_index = 0x1f02;
constexpr std::uint32_t DW_FORM_GNU_ref_alt = 0x1f20;
constexpr std::uint32_t DW_FORM_GNU_strp_alt = 0x1f21;

// The 64-bit counterpart of read_leb: number keeps all 64 bits, but the rendering shows only the
// low 32.
void read_leb64(ByteCursor& cursor, bool is_signed, FormValue& value, ValueText shown) {
    const std::size_t start = cursor.position();
    const std::uint64_t number =
        is_signed ? static_cast<std::uint64_t>(read_sleb128_64(cursor)) : read_uleb128_64(cursor);
    if (cursor.failed()) return fail_value(cursor, value);
    value.number = number;
    value.size = static_cast<std::uint32_t>(cursor.position() - start);
    if (shown == ValueText::all) render_number(value.text, static_cast<std::uint32_t>(number));
}

// strx forms: the index into the unit's ".debug_str_offsets" entries.
void resolve_string_index(const ElfState& elf, std::uint64_t index, FormValue& value, ValueText shown) {
    // With `none` no text is wanted, so both lookups are skipped and number stays the index.
    if (shown == ValueText::none) return;
    // The index picks an entry offset_size bytes wide, counted from bases.str_offsets; that
    // entry's value is the offset that str.text_at then reads.
    const Lookup offset = elf.standard.str_offsets.entry(elf, elf.bases.str_offsets, index, elf.unit.offset_size);
    // A failed lookup still goes through take_text so that the text ends up empty.
    if (!offset.ok()) return take_text(offset, value, shown);
    take_text(elf.standard.str.text_at(elf, offset.value), value, shown);
}

// addrx forms: the index into the unit's ".debug_addr" entries.
void resolve_address_index(const ElfState& elf, std::uint64_t index, FormValue& value) {
    // This runs whatever `shown` is, because the walk needs the address itself; number changes
    // from the index to the address, or to 0 when the entry cannot be read.
    const Lookup address = elf.standard.addr.entry(elf, elf.bases.addr, index, elf.address_size);
    value.number = address.ok() ? address.value : 0;
}

// A fixed-size index or offset of `size` bytes, then what it designates.
void read_index(const ElfState& elf, ByteCursor& cursor, std::uint32_t code, std::size_t size, FormValue& value,
                ValueText shown) {
    std::uint64_t index = 0;
    // Size 0 stands for the ULEB128 index of strx and addrx; a nonzero size is a fixed-width index
    // or, for strp and line_strp, an offset offset_size bytes wide.
    if (size == 0) {
        read_leb64(cursor, false, value, shown);
    } else {
        read_fixed(cursor, size, value, shown);
    }
    if (cursor.failed()) return;
    index = value.number;
    // form_class was set by read_standard_form before the read, and neither read_fixed nor
    // read_leb64 resets it; for strings, number stays the offset or index while text becomes the
    // designated string.
    switch (value.form_class) {
        case FormClass::string:
            // A value passed over needs no text.
            if (shown == ValueText::none) value.text.clear();
            else if (code == DW_FORM_strp) take_text(elf.standard.str.text_at(elf, index), value, shown);
            else if (code == DW_FORM_line_strp) take_text(elf.standard.line_str.text_at(elf, index), value, shown);
            else resolve_string_index(elf, index, value, shown);
            break;
        case FormClass::address: resolve_address_index(elf, index, value); break;
        default: break;
    }
}

// References within the unit count from its start; the walk takes them
// from the start of ".debug_info".
void read_unit_reference(const ElfState& elf, ByteCursor& cursor, std::size_t size, FormValue& value,
                         ValueText shown) {
    // Size 0 means ULEB128 (ref_udata), as in read_index.
    if (size == 0)
        read_leb64(cursor, false, value, shown);
    else
        read_fixed(cursor, size, value, shown);
    if (cursor.failed()) return;
    // Worked: with elf.unit.offset 0x1100 and info_window.begin 0x1000, a reference of 0x2C
    // becomes 0x12C; the rendering still shows the bytes as read.
    value.number += unit_reference_base(elf);
}

void read_standard_value(const ElfState& elf, ByteCursor& cursor, std::uint32_t code, FormValue& value,
                         ValueText shown) {
    // The unit's own offset size, so elf.unit must hold the header of the unit whose entry is
    // being read.
    const std::size_t offset_size = elf.unit.offset_size;
    switch (code) {
        // Unlike the DWARF 2 reader, this one takes block and exprloc lengths as 64-bit ULEB128.
        case DW_FORM_block: {
            const std::uint64_t length = read_uleb128_64(cursor);
            return read_block(cursor, length, value, shown);
        }
        case DW_FORM_exprloc: {
            const std::uint64_t length = read_uleb128_64(cursor);
            return read_block(cursor, length, value, shown);
        }
        case DW_FORM_sdata: return read_leb64(cursor, true, value, shown);
        case DW_FORM_udata: return read_leb64(cursor, false, value, shown);
        // No bytes are read; size stays 0 and the form alone sets the flag.
        case DW_FORM_flag_present:
            value.number = 1;
            if (shown == ValueText::all) value.text = "0x01 ";
            return;
        case DW_FORM_implicit_const: return;  // the value stands in the declaration
        case DW_FORM_strp:
        case DW_FORM_line_strp: return read_index(elf, cursor, code, offset_size, value, shown);
        case DW_FORM_strx:
        case DW_FORM_addrx: return read_index(elf, cursor, code, 0, value, shown);
        case DW_FORM_strx1:
        case DW_FORM_addrx1: return read_index(elf, cursor, code, 1, value, shown);
        case DW_FORM_strx2:
        case DW_FORM_addrx2: return read_index(elf, cursor, code, 2, value, shown);
        case DW_FORM_strx3:
        case DW_FORM_addrx3: return read_index(elf, cursor, code, 3, value, shown);
        case DW_FORM_strx4:
        case DW_FORM_addrx4: return read_index(elf, cursor, code, 4, value, shown);
        case DW_FORM_ref_addr: {
            // The address size in version 2, the offset size from version 3.
            const std::size_t size = elf.unit.version <= 2 ? elf.address_size : offset_size;
            return read_fixed(cursor, size, value, shown);
        }
        case DW_FORM_ref1: return read_unit_reference(elf, cursor, 1, value, shown);
        case DW_FORM_ref2: return read_unit_reference(elf, cursor, 2, value, shown);
        case DW_FORM_ref4: return read_unit_reference(elf, cursor, 4, value, shown);
        case DW_FORM_ref8: return read_unit_reference(elf, cursor, 8, value, shown);
        case DW_FORM_ref_udata: return read_unit_reference(elf, cursor, 0, value, shown);
        // Offsets into other sections, and the GNU alternate-file forms, are offset_size bytes
        // wide.
        case DW_FORM_sec_offset:
        case DW_FORM_strp_sup:
        case DW_FORM_GNU_ref_alt:
        case DW_FORM_GNU_strp_alt: return read_fixed(cursor, offset_size, value, shown);
        case DW_FORM_ref_sup4: return read_fixed(cursor, 4, value, shown);
        case DW_FORM_ref_sig8:
        case DW_FORM_ref_sup8: return read_fixed(cursor, 8, value, shown);
        // Read as a block because number holds only eight bytes; block_pos locates all 16 in the
        // input.
        case DW_FORM_data16: return read_block(cursor, 16, value, shown);
        // These keep the raw index in number; nothing is looked up for them.
        case DW_FORM_loclistx:
        case DW_FORM_rnglistx:
        case DW_FORM_GNU_addr_index:
        case DW_FORM_GNU_str_index: return read_leb64(cursor, false, value, shown);
        // The remaining forms (addr, data1 to data8, flag, string, block1, block2, block4) are
        // read as in DWARF 2.
        default: return read_direct_value(elf, cursor, code, value, shown);
    }
}

void read_standard_form(const ElfState& elf, ByteCursor& cursor, std::uint32_t form, FormValue& value,
                        ValueText shown) {
    // An unknown form returns before start_value, leaving the value as it was; DW_FORM_indirect
    // gets past this check because form_class calls it ignored.
    FormClass named_class = form_class(form);
    if (named_class == FormClass::unknown) return;
    start_value(value);
    std::uint32_t named = form;
    // Each indirect code consumes at least one byte.
    while (named == DW_FORM_indirect) {
        // A failed code read ends the chain with an empty value and a failed cursor.
        named = read_uleb128(cursor);
        if (cursor.failed()) return fail_value(cursor, value);
        named_class = form_class(named);
    }
    // A named form of unknown class reads nothing further, so number stays 0.
    value.form = named;
    value.form_class = named_class;
    // read_index takes the class from the value.
    if (named_class != FormClass::unknown) read_standard_value(elf, cursor, named, value, shown);
}

}  // namespace

// Any form not listed here is unknown, and the standard reading reads nothing for it.
FormClass form_class(std::uint32_t form) {
    switch (form) {
        case DW_FORM_addr:
        case DW_FORM_addrx:
        case DW_FORM_addrx1:
        case DW_FORM_addrx2:
        case DW_FORM_addrx3:
        case DW_FORM_addrx4:
        case DW_FORM_GNU_addr_index: return FormClass::address;
        case DW_FORM_block1:
        case DW_FORM_block2:
        case DW_FORM_block4:
        case DW_FORM_block:
        case DW_FORM_exprloc: return FormClass::block;
        case DW_FORM_data1:
        case DW_FORM_data2:
        case DW_FORM_data4:
        case DW_FORM_data8:
        case DW_FORM_sdata:
        case DW_FORM_udata:
        case DW_FORM_implicit_const: return FormClass::constant;
        case DW_FORM_flag:
        case DW_FORM_flag_present: return FormClass::flag;
        case DW_FORM_ref_addr:
        case DW_FORM_ref1:
        case DW_FORM_ref2:
        case DW_FORM_ref4:
        case DW_FORM_ref8:
        case DW_FORM_ref_udata: return FormClass::reference;
        case DW_FORM_string:
        case DW_FORM_strp:
        case DW_FORM_line_strp:
        case DW_FORM_strx:
        case DW_FORM_strx1:
        case DW_FORM_strx2:
        case DW_FORM_strx3:
        case DW_FORM_strx4:
        case DW_FORM_GNU_str_index: return FormClass::string;
        case DW_FORM_sec_offset: return FormClass::section_offset;
        case DW_FORM_loclistx:
        case DW_FORM_rnglistx: return FormClass::list_index;
        case DW_FORM_indirect:  // the class of the form it names
        case DW_FORM_ref_sig8:
        case DW_FORM_ref_sup4:
        case DW_FORM_ref_sup8:
        case DW_FORM_strp_sup:
        case DW_FORM_data16:
        case DW_FORM_GNU_ref_alt:
        case DW_FORM_GNU_strp_alt: return FormClass::ignored;
        default: return FormClass::unknown;
    }
}

void read_any_attribute_value(const ElfState& elf, ByteCursor& cursor, const DeclaredAttribute& spec,
                              FormValue& value, ValueText shown) {
    read_form_value(elf, cursor, spec.form, value, shown);
    // Only the standard reading does this: the declaration's value replaces whatever was read,
    // since implicit_const has no bytes in the entry.
    if (!elf.rules.forms.dwarf2_only && value.form == DW_FORM_implicit_const) {
        value.number = static_cast<std::uint64_t>(spec.implicit_value);
        if (shown == ValueText::all) render_number(value.text, static_cast<std::uint32_t>(value.number));
    }
}

void read_form_value(const ElfState& elf, ByteCursor& cursor, std::uint32_t form, FormValue& value,
                     ValueText shown) {
    // Everything below is the DWARF 2 reading.
    if (!elf.rules.forms.dwarf2_only) return read_standard_form(elf, cursor, form, value, shown);
    // A form whose low byte is a DWARF 2 code is read as that code, while value.form keeps the
    // whole form.
    if (!known_form(form)) return;
    start_value(value);
    value.form = form;
    if ((form & 0xFF) != DW_FORM_indirect) return read_direct_value(elf, cursor, form & 0xFF, value, shown);

    // The form code comes first; codes that name DW_FORM_indirect again are
    // followed in a loop, each consuming at least one byte.
    std::uint32_t named = form;
    // code_start is renewed on each step, so for a chain indirect, indirect, X, size counts only
    // the bytes of X.
    std::size_t code_start = cursor.position();
    while ((named & 0xFF) == DW_FORM_indirect) {
        code_start = cursor.position();
        named = read_uleb128(cursor);
        if (cursor.failed()) return fail_value(cursor, value);
    }
    value.form = named;
    if (known_form(named)) return read_direct_value(elf, cursor, named & 0xFF, value, shown);
    // The unknown code becomes the value itself, and the cursor stands just after it.
    value.number = named;
    value.size = static_cast<std::uint32_t>(cursor.position() - code_start);
    if (shown == ValueText::all) render_number(value.text, named);
}

void skip_attributes(const ElfState& elf, ByteCursor& cursor, std::span<const DeclaredAttribute> specs) {
    // One scratch value serves every attribute, and `none` spares the text and string lookups for
    // values passed over.
    FormValue scratch;
    for (const DeclaredAttribute& spec : specs) {
        // The cursor stays at the start of the cut-off attribute.
        if (spec.cut_off) return;
        read_attribute_value(elf, cursor, spec, scratch, ValueText::none);
        // After a failure the following attributes cannot be located, so the pass ends with the
        // cursor failed.
        if (cursor.failed()) return;
    }
}

}  // namespace kestrix::elf
