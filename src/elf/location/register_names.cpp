/*
 * Builds the register texts of location operations as plain strings. The target family is picked
 * from the register machine, and that family decides which prefix and range a register number maps
 * to. Simple register and base-register operations take the number from the opcode itself. The
 * extended forms take it from an operand, and some families have no name for some numbers.
 * name_location_register is the entry point: it routes a decoded opcode and its two operands to
 * the matching namer.
 */
#include "elf/location/register_names.h"

#include <string_view>

#include "driver/out_stream.h"

namespace kestrix::elf {

namespace {

// The extended H8 family is the fallback: any machine that is not 42, 46 or
// generic_register_machine lands there.
enum class Family { sh, h8_300, h8_extended, generic };

// `prefix` followed by `number` in decimal ("R%d" and the like); a
// variable's register text is built for every register variable, so
// without going through printf.
std::string numbered(std::string_view prefix, int number) {
    std::string text(prefix);
    append_decimal(text, number);
    return text;
}

// "@(.%d+<base>)": an offset from a base register, or from FB.
std::string relative(std::int32_t offset, std::string_view base) {
    std::string text("@(.");
    append_decimal(text, offset);
    text += '+';
    text += base;
    text += ')';
    return text;
}

Family family_of(std::uint32_t e_machine) {
    if (e_machine == 42) return Family::sh;
    if (e_machine == 46) return Family::h8_300;
    if (e_machine == generic_register_machine) return Family::generic;
    return Family::h8_extended;
}

std::string name_sh_regx(std::uint32_t r) {
    static const char* const xd_names[] = {"XD0", "XD2", "XD4", "XD6", "XD8", "XD10", "XD12", "XD14"};
    static const char* const mtr_names[] = {"MTR0", "MTR16", "MTR32", "MTR48"};
    // Each branch subtracts the start of its range, so r = 100 gives "DR2" (100 - 98) and r = 196
    // gives "XD4" (table slot 2).
    const int n = static_cast<int>(r);  // r is below 223 wherever it is printed
    if (r <= 31) return numbered("R", n + 32);
    if (r <= 95) return numbered("FR", n - 32);
    if (r == 96) return "PR";
    if (r == 97) return "SPC";
    if (r <= 129) return numbered("DR", n - 98);
    if (r <= 161) return numbered("FP", n - 130);
    if (r <= 177) return numbered("FV", n - 162);
    if (r <= 193) return numbered("XF", n - 178);
    // The XD and MTR names are not consecutive numbers, so these ranges index fixed tables instead
    // of using numbered().
    if (r <= 201) return xd_names[r - 194];
    if (r <= 205) return mtr_names[r - 202];
    if (r <= 207) return numbered("A", n - 206);
    if (r <= 209) return numbered("M", n - 208);
    if (r <= 211) return numbered("X", n - 210);
    if (r <= 213) return numbered("Y", n - 212);
    if (r <= 222) return numbered("TR", n - 214);
    return "R???";
}

// The byte registers shared by both H8 families: R0L-R7L, then R0H-R7H.
std::string name_h8_byte_register(std::uint32_t r) {
    // For example, r = 10 gives "R2H" and r = 3 gives "R3L"; callers keep r at or below 15.
    if (r <= 7) return numbered("R", static_cast<int>(r)) + "L";
    return numbered("R", static_cast<int>(r) - 8) + "H";
}

}  // namespace

std::string name_reg_op(std::uint32_t e_machine, std::uint32_t opcode) {
    // The register number is the distance from DW_OP_reg0. The SH, H8/300 and generic families all
    // print it as "R<n>", and only the extended H8 family prints "ER<n>".
    const int n = static_cast<int>(opcode - DW_OP_reg0);
    if (family_of(e_machine) == Family::h8_extended) return numbered("ER", n);
    return numbered("R", n);
}

std::string name_breg_op(std::uint32_t e_machine, std::uint32_t opcode, std::int32_t offset) {
    // Same numbering as name_reg_op, measured from DW_OP_breg0 and wrapped as an offset text. For
    // example, breg2 with offset -8 on the extended H8 gives "@(.-8+ER2)".
    const int n = static_cast<int>(opcode - DW_OP_breg0);
    if (family_of(e_machine) == Family::h8_extended) return relative(offset, numbered("ER", n));
    return relative(offset, numbered("R", n));
}

std::string name_regx_op(std::uint32_t e_machine, std::uint32_t reg) {
    switch (family_of(e_machine)) {
        case Family::sh: return name_sh_regx(reg);
        case Family::h8_300:
            // H8/300 names only the sixteen byte registers; higher numbers get no text.
            if (reg <= 15) return name_h8_byte_register(reg);
            return {};
        case Family::h8_extended:
            if (reg <= 15) return name_h8_byte_register(reg);
            // Numbers 16 to 23 name the 16-bit registers R0 to R7, and 24 to 31 name the extension
            // halves E0 to E7.
            if (reg <= 23) return numbered("R", static_cast<int>(reg) - 16);
            if (reg <= 31) return numbered("E", static_cast<int>(reg) - 24);
            return {};
        case Family::generic: return numbered("R", static_cast<int>(reg));
    }
    // This is reached only for a Family value outside the four enumerators.
    return {};
}

std::string name_bregx_op(std::uint32_t e_machine, std::uint32_t reg, std::int32_t offset) {
    const Family family = family_of(e_machine);
    // Neither H8 family has a DW_OP_bregx text, so both get an empty result.
    if (family != Family::sh && family != Family::generic) return {};
    return relative(offset, numbered("R", static_cast<int>(reg)));
}

std::string name_fbreg_op(std::int32_t offset) { return relative(offset, "FB"); }

std::string name_location_register(std::uint32_t e_machine, std::uint32_t regcode, std::int32_t regop1,
                                   std::int32_t regop2) {
    if (regcode >= DW_OP_reg0 && regcode <= DW_OP_reg31) return name_reg_op(e_machine, regcode);
    if (regcode >= DW_OP_breg0 && regcode <= DW_OP_breg31) return name_breg_op(e_machine, regcode, regop1);
    // regop1 carries the register number of DW_OP_regx, stored signed in the record and turned
    // back to unsigned here.
    if (regcode == DW_OP_regx) return name_regx_op(e_machine, static_cast<std::uint32_t>(regop1));
    if (regcode == DW_OP_bregx)
        return name_bregx_op(e_machine, static_cast<std::uint32_t>(regop1) & 0xFF, regop2);
    if (regcode == DW_OP_fbreg) return name_fbreg_op(regop1);
    return {};
}

}  // namespace kestrix::elf
