#include "elf/line/line_entry_formats.h"

#include "elf/dwarf/dwarf_codes.h"
#include "elf/dwarf/form_table.h"
#include "elf/dwarf/leb128.h"

namespace kestrix::elf {

namespace {

// The value of one field: a number, a text, or raw bytes (blocks, data16).
struct field_value {
    std::uint64_t number = 0;
    std::string_view text;
    std::string_view bytes;
};

// The text at `offset` of a string section; a stop at `field` when the
// offset lies outside the section or the text runs to its end.
CursorStop string_at(const ByteCursor& section, std::uint64_t offset, std::size_t field, std::string_view& text) {
    if (section.failed() || offset >= section.remaining()) return {field, StopCause::outside_window};
    ByteCursor at = section.at(section.position() + static_cast<std::size_t>(offset));
    text = at.c_string();
    if (at.failed()) return {field, StopCause::unterminated};
    return {};
}

// Reads one field of `form`: a form that entry formats may use
// (FormSpec::in_entry_formats), laid out as the form table says, its
// offsets of 4 bytes (a 32-bit DWARF unit) and its LEB128 numbers of 32
// bits. Texts of ".debug_line_str" and ".debug_str" are looked up; texts
// held through the unit's string offsets or in a supplementary file are
// read at their size and give none here; only constants give a number.
CursorStop read_field(ByteCursor& cursor, std::uint32_t form, const LineStringSections& strings,
                      field_value& value) {
    const std::size_t field = cursor.position();
    const FormSpec* spec = find_form(form);
    if (!spec || !spec->in_entry_formats) return {field, StopCause::bad_value};
    std::uint64_t number = 0;
    switch (spec->size) {
        case FormSize::string: value.text = cursor.c_string(); break;
        case FormSize::fixed: number = cursor.number(spec->bytes); break;
        case FormSize::offset: number = cursor.u32(); break;
        case FormSize::uleb128: number = read_uleb128(cursor); break;
        case FormSize::fixed_block: value.bytes = cursor.bytes(spec->bytes); break;
        case FormSize::block_uleb128: value.bytes = cursor.bytes(read_uleb128(cursor)); break;
        default: return {field, StopCause::bad_value};  // no such row is in_entry_formats
    }
    switch (spec->target) {
        case FormTarget::str: return string_at(strings.str, number, field, value.text);
        case FormTarget::line_str: return string_at(strings.line_str, number, field, value.text);
        default: break;
    }
    if (spec->cls == FormClass::constant) value.number = number;
    return {};
}

}  // namespace

LineStringSections line_string_sections(const ElfFile& file) {
    return {window_cursor(file, file.sections[DebugSection::line_str]),
            window_cursor(file, file.sections[DebugSection::str])};
}

bool read_entry_format(ByteCursor& cursor, std::vector<line_entry_format>& format) {
    format.clear();
    const std::uint8_t count = cursor.u8();
    for (std::uint8_t i = 0; i < count && !cursor.failed(); ++i) {
        line_entry_format pair;
        pair.content_type = read_uleb128(cursor);
        pair.form = read_uleb128(cursor);
        format.push_back(pair);
    }
    return !cursor.failed();
}

CursorStop read_line_entry(ByteCursor& cursor, const std::vector<line_entry_format>& format,
                           const LineStringSections& strings, line_entry& entry) {
    entry = line_entry{};
    for (const line_entry_format& pair : format) {
        field_value value;
        if (CursorStop stop = read_field(cursor, pair.form, strings, value); stop.cause != StopCause::none)
            return stop;
        if (cursor.failed()) return cursor.stop();
        switch (pair.content_type) {
            case DW_LNCT_path: entry.path = value.text; break;
            case DW_LNCT_directory_index: entry.directory_index = value.number; break;
            case DW_LNCT_timestamp: entry.timestamp = value.number; break;
            case DW_LNCT_size: entry.size = value.number; break;
            case DW_LNCT_MD5: entry.md5 = value.bytes; break;
            default: break;  // other content is passed over
        }
    }
    return {};
}

}  // namespace kestrix::elf
