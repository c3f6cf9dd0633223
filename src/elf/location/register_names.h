// Register texts of location operations in the debugger's notation (R5,
// ER2, R3L, @(.-8+R15), @(.4+FB)), named by the target processor that the
// file's register machine gives (ElfFile::register_machine): 42 SH, 46
// H8/300, generic_register_machine a machine of none of the three
// families, anything else the extended H8. Every namer returns an empty
// text when it has no name for its input; callers then keep what they
// held.
#pragma once

#include <cstdint>
#include <string>

#include "elf/dwarf/dwarf_codes.h"

namespace kestrix::elf {

// Stands for a machine outside the three families
// (RegisterNaming::families_else_generic): its registers are "R%d" and
// "@(.%d+R%d)". No e_machine (16 bits) equals it.
constexpr std::uint32_t generic_register_machine = 0x10000;

std::string name_reg_op(std::uint32_t e_machine, std::uint32_t opcode);
std::string name_breg_op(std::uint32_t e_machine, std::uint32_t opcode, std::int32_t offset);
std::string name_regx_op(std::uint32_t e_machine, std::uint32_t reg);
std::string name_bregx_op(std::uint32_t e_machine, std::uint32_t reg, std::int32_t offset);
std::string name_fbreg_op(std::int32_t offset);

// Chooses the namer by regcode; no text for codes that are no register
// operation.
std::string name_location_register(std::uint32_t e_machine, std::uint32_t regcode, std::int32_t regop1,
                                   std::int32_t regop2);

}  // namespace kestrix::elf
