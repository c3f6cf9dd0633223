/*
 * Checks name_location_register, which builds the register part of a location operation's text
 * from the machine number, the opcode and its two operands. It runs a table of cases grouped by
 * processor family. Opcodes that name no register, and register numbers a family has no name for,
 * give an empty string.
 */
#include "elf/location/register_names.h"

#include <gtest/gtest.h>

namespace kestrix::elf {
namespace {

// Machine numbers that select the three naming families. Any value other than 42 and 46 gets the
// extended-H8 names, as the machine-0 case shows.
constexpr std::uint32_t sh = 42, h8_300 = 46, h8_extended = 47;

struct RegisterCase {
    std::uint32_t e_machine;
    std::uint32_t regcode;
    std::int32_t regop1;
    std::int32_t regop2;
    const char* expected;  // "" for no text
};

TEST(RegisterNames, TextsByProcessorFamily) {
    // On machine 42, regx numbers run through bands of names: 96 is PR, 97 is SPC, and DR0 starts
    // at 98. For DW_OP_regN and bregN, N is the opcode minus 0x50 or 0x70, so 0x5E is R14 and 0x7F
    // is R15.
    const RegisterCase cases[] = {
        // SH
        {sh, 0x5E, 0, 0, "R14"},               // DW_OP_reg14
        {sh, 0x7F, -8, 0, "@(.-8+R15)"},       // DW_OP_breg15 -8
        {sh, 0x90, 0, 0, "R32"},               // DW_OP_regx 0
        {sh, 0x90, 31, 0, "R63"},
        {sh, 0x90, 32, 0, "FR0"},
        {sh, 0x90, 95, 0, "FR63"},
        {sh, 0x90, 96, 0, "PR"},
        {sh, 0x90, 97, 0, "SPC"},
        {sh, 0x90, 98, 0, "DR0"},
        {sh, 0x90, 130, 0, "FP0"},
        {sh, 0x90, 162, 0, "FV0"},
        {sh, 0x90, 178, 0, "XF0"},
        {sh, 0x90, 194, 0, "XD0"},
        {sh, 0x90, 199, 0, "XD10"},
        {sh, 0x90, 202, 0, "MTR0"},
        {sh, 0x90, 205, 0, "MTR48"},
        {sh, 0x90, 207, 0, "A1"},
        {sh, 0x90, 208, 0, "M0"},
        {sh, 0x90, 211, 0, "X1"},
        {sh, 0x90, 212, 0, "Y0"},
        {sh, 0x90, 222, 0, "TR8"},
        {sh, 0x90, 223, 0, "R???"},
        {sh, 0x90, -1, 0, "R???"},             // register numbers are unsigned
        {sh, 0x92, 5, 8, "@(.8+R5)"},          // DW_OP_bregx 5 8
        {sh, 0x92, 0x105, -4, "@(.-4+R5)"},    // only the low 8 bits name the register
        // H8/300
        {h8_300, 0x53, 0, 0, "R3"},
        {h8_300, 0x72, 6, 0, "@(.6+R2)"},
        {h8_300, 0x90, 7, 0, "R7L"},
        {h8_300, 0x90, 9, 0, "R1H"},
        {h8_300, 0x90, 16, 0, ""},
        {h8_300, 0x90, 20, 0, ""},
        {h8_300, 0x92, 5, 8, ""},
        // extended H8 (any other machine)
        {h8_extended, 0x52, 0, 0, "ER2"},
        {h8_extended, 0x77, -4, 0, "@(.-4+ER7)"},
        {h8_extended, 0x90, 15, 0, "R7H"},
        {h8_extended, 0x90, 16, 0, "R0"},
        {h8_extended, 0x90, 27, 0, "E3"},
        {h8_extended, 0x90, 32, 0, ""},
        {h8_extended, 0x92, 5, 8, ""},
        {0, 0x50, 0, 0, "ER0"},
        // frame base, every family
        {sh, 0x91, 6, 0, "@(.6+FB)"},
        {h8_300, 0x91, -12, 0, "@(.-12+FB)"},
        {h8_extended, 0x91, 0, 0, "@(.0+FB)"},
        // not register operations
        {sh, 0x03, 0, 0, ""},
        {sh, 0x93, 4, 0, ""},
        {sh, 0, 0, 0, ""},
        {sh, 0x4F, 0, 0, ""},
        {sh, 0x93, 0, 0, ""},
    };
    // Each mismatch prints the machine, the opcode in hex and operand1, so the failing row can be
    // found.
    for (const RegisterCase& c : cases)
        EXPECT_EQ(name_location_register(c.e_machine, c.regcode, c.regop1, c.regop2), c.expected)
            << "machine " << c.e_machine << " code 0x" << std::hex << c.regcode << " op1 " << std::dec << c.regop1;
}

}  // namespace
}  // namespace kestrix::elf
