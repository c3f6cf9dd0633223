/*
 * Writes the trace names of line-program opcodes and of entry-format content types. Each opcode
 * name is a fixed-width format held in a constexpr table, with the place of its "%02X" found at
 * compile time. put_code_format fills that place with the code's two hex digits straight into a
 * caller's buffer and returns the end of what it wrote. The put_ functions differ on an unknown
 * code: standard opcodes fall back to the special-opcode name, extended opcodes write nothing, and
 * the later tables return nullptr so the caller can try another name.
 */
#include "elf/line/line_opcode_names.h"

#include <string_view>

#include "driver/out_stream.h"
#include "output/char_digits.h"
#include "elf/dwarf/dwarf_codes.h"

namespace kestrix::elf {

namespace {

// A code and its format, with the place of the format's one "%02X" found
// when the table is built.
struct OpcodeFormat {
    std::uint8_t code;
    std::string_view format;
    // npos when the text holds no "%02X"; fits_opcode_name rejects such an entry in the four
    // tables it checks.
    std::size_t directive;

    constexpr OpcodeFormat(std::uint8_t opcode, std::string_view text)
        : code(opcode), format(text), directive(text.find("%02X")) {}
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
const OpcodeFormat* find_format(const OpcodeFormat (&table)[N], std::uint8_t code) {
    // The first match wins; nullptr when the code has no entry.
    for (const OpcodeFormat& entry : table)
        if (entry.code == code) return &entry;
    return nullptr;
}

// `format` with its "%02X" replaced by the code in two upper-case
// hexadecimal digits: what printf would make of it, without printf, for
// every opcode of every traced program.
char* put_code_format(char* p, const OpcodeFormat& format, std::uint8_t code) {
    // Writes the text before the directive, then the two characters at 2 * code of hex_pairs, then
    // the text after the four-character directive. Example: code 0x01 with the DW_copy row gives
    // "DW_copy(0x01)" followed by the row's padding.
    p = put_text(p, format.format.substr(0, format.directive));
    p = put_text(p, std::string_view(&hex_pairs[2 * code], 2));
    return put_text(p, format.format.substr(format.directive + 4));
}

// Stands for every code that standard_opcode_formats lacks, padded to the width of those rows.
constexpr OpcodeFormat special_opcode_format{0, "DW_special(0x%02X)          "};
constexpr OpcodeFormat declared_standard_opcode_format{0, "DW_standard(0x%02X)         "};

// Every format fits in max_opcode_name characters.
template <std::size_t N>
constexpr bool fits_opcode_name(const OpcodeFormat (&table)[N]) {
    for (const OpcodeFormat& entry : table)
        if (entry.directive == std::string_view::npos || entry.format.size() - 2 > max_opcode_name) return false;
    return true;
}
static_assert(fits_opcode_name(standard_opcode_formats) && fits_opcode_name(extended_opcode_formats) &&
              fits_opcode_name(later_standard_opcode_formats) && fits_opcode_name(later_extended_opcode_formats));

}  // namespace

char* put_later_standard_opcode(char* p, std::uint8_t opcode) {
    const OpcodeFormat* format = find_format(later_standard_opcode_formats, opcode);
    // nullptr, with nothing written, when the code is not one of these.
    return format ? put_code_format(p, *format, opcode) : nullptr;
}

char* put_later_extended_opcode(char* p, std::uint8_t sub_opcode) {
    const OpcodeFormat* format = find_format(later_extended_opcode_formats, sub_opcode);
    return format ? put_code_format(p, *format, sub_opcode) : nullptr;
}

void name_line_content_type(std::string& text, std::uint32_t content_type) {
    const char* name = "DW_LNCT_??????";
    // The whole table is scanned and the last match kept; an unknown code keeps the placeholder.
    // Example: DW_LNCT_path, code 1, appends "DW_LNCT_path(0x01) ".
    for (const ContentTypeName& entry : content_type_names)
        if (entry.code == content_type) name = entry.name;
    text += name;
    text += "(0x";
    append_hex(text, content_type, 2);
    text += ") ";
}

char* put_standard_opcode(char* p, std::uint8_t opcode) {
    const OpcodeFormat* format = find_format(standard_opcode_formats, opcode);
    return format ? put_code_format(p, *format, opcode) : put_special_opcode(p, opcode);
}

char* put_special_opcode(char* p, std::uint8_t opcode) { return put_code_format(p, special_opcode_format, opcode); }

char* put_declared_standard_opcode(char* p, std::uint8_t opcode) {
    return put_code_format(p, declared_standard_opcode_format, opcode);
}

char* put_extended_opcode(char* p, std::uint8_t sub_opcode) {
    const OpcodeFormat* format = find_format(extended_opcode_formats, sub_opcode);
    // An unknown sub-opcode returns p unmoved, so the caller's text gets no name.
    return format ? put_code_format(p, *format, sub_opcode) : p;
}

}  // namespace kestrix::elf
