#include "elf/line_opcode_names.h"

#include "elf/format_text.h"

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

}  // namespace

void name_standard_opcode(std::string& text, std::uint8_t opcode) {
    if (opcode >= std::size(standard_opcode_formats)) return name_special_opcode(text, opcode);
    text += format_text(standard_opcode_formats[opcode], opcode);
}

void name_special_opcode(std::string& text, std::uint8_t opcode) {
    text += format_text("DW_special(0x%02X)          ", opcode);
}

void name_declared_standard_opcode(std::string& text, std::uint8_t opcode) {
    text += format_text("DW_standard(0x%02X)         ", opcode);
}

void name_extended_opcode(std::string& text, std::uint8_t sub_opcode) {
    switch (sub_opcode) {
        case 1: text += format_text("DW_end_sequence(0x%02X) ", sub_opcode); break;
        case 2: text += format_text("DW_set_address(0x%02X)  ", sub_opcode); break;
        case 3: text += format_text("DW_define_file(0x%02X)  ", sub_opcode); break;
        default: break;
    }
}

}  // namespace kestrix
