/*
 * Builds the trace names of line-program opcodes and of DWARF 5 entry content types by appending
 * to a string. Each opcode name comes from a small table of formats keyed by code: find_format
 * scans a table, and append_code_format puts the code's two hexadecimal digits where the format's
 * "%02X" stands. A standard opcode with no format falls back to the special-opcode name. The
 * later-name functions return whether they found a format, so a caller can fall back to the older
 * names.
 */
#include "elf/line_opcode_names.h"

#include <string_view>

#include "driver/out_stream.h"
#include "elf/dwarf_codes.h"

namespace kestrix::elf {

namespace {

// Every format here holds one "%02X", which append_code_format replaces.
struct OpcodeFormat {
    std::uint8_t code;
    const char* format;
};

// The formats, padded so that a two-digit number makes 26 characters.
constexpr OpcodeFormat standard_opcode_formats[] = {
    {DW_LNS_extended_op, "DW_LNS_extended(0x%02X)     "},
    {DW_LNS_copy, "DW_copy(0x%02X)             "},
    {DW_LNS_advance_pc, "DW_advence_pc(0x%02X)       "},
    {DW_LNS_advance_line, "DW_advence_line(0x%02X)     "},
    {DW_LNS_set_file, "DW_set_file(0x%02X)         "},
    {DW_LNS_set_column, "DW_set_column(0x%02X)       "},
    {DW_LNS_negate_stmt, "DW_negate_stmt(0x%02X)      "},
    {DW_LNS_set_basic_block, "DW_set_basic_block(0x%02X)  "},
    {DW_LNS_const_add_pc, "DW_const_add_pc(0x%02X)     "},
    {DW_LNS_fixed_advance_pc, "DW_fixed_advence_pc(0x%02X) "},
};

// Each format is 24 characters, so with two digits in place of "%02X" it prints 22.
constexpr OpcodeFormat extended_opcode_formats[] = {
    {DW_LNE_end_sequence, "DW_end_sequence(0x%02X) "},
    {DW_LNE_set_address, "DW_set_address(0x%02X)  "},
    {DW_LNE_define_file, "DW_define_file(0x%02X)  "},
};

// Standard opcodes of DWARF 3 and later, padded like those above (a name
// longer than the width keeps one blank).
constexpr OpcodeFormat later_standard_opcode_formats[] = {
    {DW_LNS_set_prologue_end, "DW_set_prologue_end(0x%02X) "},
    {DW_LNS_set_epilogue_begin, "DW_set_epilogue_begin(0x%02X) "},
    {DW_LNS_set_isa, "DW_set_isa(0x%02X)          "},
};

constexpr OpcodeFormat later_extended_opcode_formats[] = {
    {DW_LNE_set_discriminator, "DW_set_discriminator(0x%02X) "},
};

struct ContentTypeName {
    std::uint32_t code;
    const char* name;
};

constexpr ContentTypeName content_type_names[] = {
    {DW_LNCT_path, "DW_LNCT_path"},         {DW_LNCT_directory_index, "DW_LNCT_directory_index"},
    {DW_LNCT_timestamp, "DW_LNCT_timestamp"}, {DW_LNCT_size, "DW_LNCT_size"},
    {DW_LNCT_MD5, "DW_LNCT_MD5"},
};

template <std::size_t N>
const char* find_format(const OpcodeFormat (&table)[N], std::uint8_t code) {
    // The scan goes in table order, and the first entry with the code wins; a code in no table
    // gives nullptr.
    for (const OpcodeFormat& entry : table)
        if (entry.code == code) return entry.format;
    return nullptr;
}

// Appends `format` with its one "%02X" replaced by the opcode in two
// upper-case hexadecimal digits: what printf would make of it, without
// printf, for every opcode of every traced program.
void append_code_format(std::string& text, std::string_view format, std::uint8_t code) {
    // directive + 4 steps past the four characters of "%02X", so the trailing padding is kept as
    // written.
    const std::size_t directive = format.find("%02X");
    text += format.substr(0, directive);
    // A width of 2 keeps the leading zero, so code 0x0A prints "0A".
    append_hex(text, code, 2);
    text += format.substr(directive + 4);
}

}  // namespace

// An unlisted code appends nothing and returns false, leaving the caller to choose an older name.
bool name_later_standard_opcode(std::string& text, std::uint8_t opcode) {
    const char* format = find_format(later_standard_opcode_formats, opcode);
    if (format) append_code_format(text, format, opcode);
    return format != nullptr;
}

bool name_later_extended_opcode(std::string& text, std::uint8_t sub_opcode) {
    const char* format = find_format(later_extended_opcode_formats, sub_opcode);
    if (format) append_code_format(text, format, sub_opcode);
    return format != nullptr;
}

void name_line_content_type(std::string& text, std::uint32_t content_type) {
    const char* name = "DW_LNCT_??????";
    // There is no break, so a later matching entry would replace an earlier one; an unlisted type
    // keeps the placeholder name.
    for (const ContentTypeName& entry : content_type_names)
        if (entry.code == content_type) name = entry.name;
    text += name;
    text += "(0x";
    append_hex(text, content_type, 2);
    text += ") ";
}

void name_standard_opcode(std::string& text, std::uint8_t opcode) {
    const char* format = find_format(standard_opcode_formats, opcode);
    // Any code missing from the standard table, 10 to 255 included, is named as a special opcode.
    if (!format) return name_special_opcode(text, opcode);
    append_code_format(text, format, opcode);
}

void name_special_opcode(std::string& text, std::uint8_t opcode) {
    append_code_format(text, "DW_special(0x%02X)          ", opcode);
}

void name_declared_standard_opcode(std::string& text, std::uint8_t opcode) {
    append_code_format(text, "DW_standard(0x%02X)         ", opcode);
}

// An unlisted sub-opcode appends nothing at all.
void name_extended_opcode(std::string& text, std::uint8_t sub_opcode) {
    if (const char* format = find_format(extended_opcode_formats, sub_opcode))
        append_code_format(text, format, sub_opcode);
}

}  // namespace kestrix::elf
