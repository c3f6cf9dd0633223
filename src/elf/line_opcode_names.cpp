#include "elf/line_opcode_names.h"

#include <string_view>

#include "driver/out_stream.h"

namespace kestrix {

namespace {

// The formats, padded so that a two-digit number makes 26 characters.
constexpr const char* standard_opcode_formats[] = {
    "DW_LNS_extended(0x%02X)     ",  // 0
    "DW_copy(0x%02X)             ",  // 1
    "DW_advence_pc(0x%02X)       ",  // 2
    "DW_advence_line(0x%02X)     ",  // 3
    "DW_set_file(0x%02X)         ",  // 4
    "DW_set_column(0x%02X)       ",  // 5
    "DW_negate_stmt(0x%02X)      ",  // 6
    "DW_set_basic_block(0x%02X)  ",  // 7
    "DW_const_add_pc(0x%02X)     ",  // 8
    "DW_fixed_advence_pc(0x%02X) ",  // 9
};

// Appends `format` with its one "%02X" replaced by the opcode in two
// upper-case hexadecimal digits: what printf would make of it, without
// printf, for every opcode of every traced program.
void append_code_format(std::string& text, std::string_view format, std::uint8_t code) {
    const std::size_t directive = format.find("%02X");
    text += format.substr(0, directive);
    append_hex(text, code, 2);
    text += format.substr(directive + 4);
}

}  // namespace

void name_standard_opcode(std::string& text, std::uint8_t opcode) {
    if (opcode >= std::size(standard_opcode_formats)) return name_special_opcode(text, opcode);
    append_code_format(text, standard_opcode_formats[opcode], opcode);
}

void name_special_opcode(std::string& text, std::uint8_t opcode) {
    append_code_format(text, "DW_special(0x%02X)          ", opcode);
}

void name_declared_standard_opcode(std::string& text, std::uint8_t opcode) {
    append_code_format(text, "DW_standard(0x%02X)         ", opcode);
}

void name_extended_opcode(std::string& text, std::uint8_t sub_opcode) {
    switch (sub_opcode) {
        case 1: append_code_format(text, "DW_end_sequence(0x%02X) ", sub_opcode); break;
        case 2: append_code_format(text, "DW_set_address(0x%02X)  ", sub_opcode); break;
        case 3: append_code_format(text, "DW_define_file(0x%02X)  ", sub_opcode); break;
        default: break;
    }
}

}  // namespace kestrix
