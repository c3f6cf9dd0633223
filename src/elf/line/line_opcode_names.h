// Trace names of the line-number program's opcodes. Each name is printed
// from its format: the name, "(0x%02X)" with the opcode, then the blanks of
// the format, so every standard opcode name takes 26 characters and every
// named extended opcode 22.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrix::elf {

// Each name is put straight into a buffer with room for max_opcode_name
// characters, for every opcode of a traced program; each returns the
// position after what it wrote.
constexpr std::size_t max_opcode_name = 32;

// The name of a standard opcode: 0 (extended) to 9 by their own names, 10
// to 255 as special opcodes.
char* put_standard_opcode(char* p, std::uint8_t opcode);

// The name of a special opcode, whatever its number.
char* put_special_opcode(char* p, std::uint8_t opcode);

// The name of a standard opcode of 10 or more that a unit with an
// opcode_base above 10 declares: "DW_standard(0x%02X)" and blanks.
char* put_declared_standard_opcode(char* p, std::uint8_t opcode);

// The name of an extended opcode's sub-opcode: 1 to 3 by their own names;
// any other sub-opcode puts nothing.
char* put_extended_opcode(char* p, std::uint8_t sub_opcode);

// Names traced where the rules name later codes (ReadingRules::
// later_names_traced). The standard opcodes of DWARF 3 and later
// (10 to 12) and the extended opcode DW_LNE_set_discriminator, each in the
// shape of the names above; null (nothing put) for another code.
char* put_later_standard_opcode(char* p, std::uint8_t opcode);
char* put_later_extended_opcode(char* p, std::uint8_t sub_opcode);

// A DWARF 5 entry format's content type: "DW_LNCT_path(0x01) "; an unknown
// type as "DW_LNCT_??????(0x%02X) ".
void name_line_content_type(std::string& text, std::uint32_t content_type);

}  // namespace kestrix::elf
