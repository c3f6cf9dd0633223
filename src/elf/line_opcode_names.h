// Trace names of the line-number program's opcodes. Each name is printed
// from its format: the name, "(0x%02X)" with the opcode, then the blanks of
// the format, so every standard opcode name takes 26 characters and every
// named extended opcode 22.
#pragma once

#include <cstdint>
#include <string>

namespace kestrix::elf {

// Appends the name of a standard opcode: 0 (extended) to 9 by their own
// names, 10 to 255 as special opcodes.
void name_standard_opcode(std::string& text, std::uint8_t opcode);

// Appends the name of a special opcode, whatever its number.
void name_special_opcode(std::string& text, std::uint8_t opcode);

// Appends the name of a standard opcode of 10 or more that a unit with an
// opcode_base above 10 declares: "DW_standard(0x%02X)" and blanks.
void name_declared_standard_opcode(std::string& text, std::uint8_t opcode);

// Appends the name of an extended opcode's sub-opcode: 1 to 3 by their own
// names; any other sub-opcode appends nothing.
void name_extended_opcode(std::string& text, std::uint8_t sub_opcode);

// Names read under "-g" only. The standard opcodes of DWARF 3 and later
// (10 to 12) and the extended opcode DW_LNE_set_discriminator, each in the
// shape of the names above; false (nothing appended) for another code.
bool name_later_standard_opcode(std::string& text, std::uint8_t opcode);
bool name_later_extended_opcode(std::string& text, std::uint8_t sub_opcode);

// A DWARF 5 entry format's content type: "DW_LNCT_path(0x01) "; an unknown
// type as "DW_LNCT_??????(0x%02X) ".
void name_line_content_type(std::string& text, std::uint32_t content_type);

}  // namespace kestrix::elf
