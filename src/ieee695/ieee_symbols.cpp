/*
 * Manages the struct symbol table in state.symbols. Restarting leaves only a zeroed entry 0.
 * Completing fills in derived fields entry by entry, and dumping completes the table and then
 * writes it. A traced type is resolved into a restarted table and dumped, and the table is then
 * cut back to entry 0.
 */
#include "ieee695/ieee_symbols.h"

#include "ieee695/ieee_text.h"
#include "ieee695/struct_records.h"
#include "ieee695/type_resolve.h"

namespace kestrix::ieee695 {

namespace {

// Indexed by register code minus register_code_base minus 1, so 0x1001 is "R0L" and 0x1005 is
// "R0".
constexpr const char* register_names[] = {
    "R0L", "R0H", "R1L", "R1H", "R0",  "R1",    "R2",    "R3",  "A0",  "A1",   "FB",   "PC",
    "INTB", "INTBH", "INTBL", "SP", "ISP", "USP", "SB", "FLG", "R2R0", "R3R1", "A1A0",
};
constexpr std::uint32_t register_count = sizeof register_names / sizeof register_names[0];

// "@(.<offset>+FB)", the offset in decimal.
void set_frame_text(std::string& regn, std::int32_t offset) {
    // The fixed texts take 7 characters besides the decimal.
    char text[max_decimal_chars + 8];
    char* p = put_text(text, "@(.");
    p = put_decimal(p, offset);
    p = put_text(p, "+FB)");
    regn.assign(text, static_cast<std::size_t>(p - text));
}

// one_byte times the element counts of every recorded dimension, with the
// wrap-around of 32-bit arithmetic.
std::int32_t total_size(const struct_symbol_entry& entry) {
    std::uint32_t total = static_cast<std::uint32_t>(entry.one_byte);
    // Scalars keep one_byte; arrays multiply it by element_count(entry).
    if (entry.kind & ARRAY) total *= element_count(entry);
    return static_cast<std::int32_t>(total);
}

}  // namespace

void restart_symbol_table(IeeeState& state) {
    state.symbols.resize(1);
    clear_entry(state.symbols[0]);
    state.cuts_reported = 0;
}

std::string register_name(std::uint32_t regcode) {
    // Codes at or below the base, or past the 23 names, give an empty name: 0x1000 and 0x1018 both
    // do, while 0x1017 is "A1A0".
    if (regcode <= register_code_base || regcode - register_code_base > register_count) return {};
    return register_names[regcode - register_code_base - 1];
}

void complete_ieee_table(IeeeState& state) {
    std::uint32_t struct_start = 0;
    std::uint32_t struct_end = 0;
    // Entries are visited in order, so a member takes the range of the latest STRUCT entry before
    // it; members before any structure get 0 and 0.
    for (struct_symbol_entry& e : state.symbols) {
        state.run().count_symbol();
        if (e.kind & STRUCT) {
            struct_start = e.fstart;
            struct_end = e.fend;
        }
        if (e.ident == MEMBER) {
            e.fstart = struct_start;
            e.fend = struct_end;
        }
        // Bit entries keep their size and register text as they are.
        if (e.kind & BIT) continue;
        e.total_byte = total_size(e);
        if (e.regcode == 0) continue;
        // Frame-relative locals get "@(.<regop1>+FB)", e.g. regop1 -4 gives "@(.-4+FB)"; others
        // get the register name.
        if (e.ident == LOCAL_F)
            set_frame_text(e.regn, e.regop1);
        else
            e.regn = register_name(e.regcode);
    }
}

void dump_ieee_table(IeeeState& state, LineLevel level) {
    complete_ieee_table(state);
    write_struct_records(state.run(), state.symbols, state.symbols.size(), state.symbol_file(), level,
                         state.record_room);
}

void dump_traced_type(IeeeState& state, std::size_t type_pos) {
    // Nothing is resolved or written unless tracing is on.
    if (!state.run().tracing()) return;
    const ieee_type_entry& type = state.types.entries[type_pos];
    switch (type.letter) {
        case letter_small_pointer:
        case letter_large_pointer:
        case letter_typedef:
        case letter_structure:
        case letter_union:
        case letter_array:
        case letter_bit_field:
        case letter_procedure:
            break;
        default:
            return;
    }
    // Non-array types built on a defined type are skipped; arrays always go on.
    if (type.base_type >= first_defined_type && type.letter != letter_array) return;
    restart_symbol_table(state);
    resolve_type_chain(state, 0, type_pos);
    dump_ieee_table(state, LineLevel::traced);
    // Drops the members resolved for the dump; entry 0 keeps its contents until the next restart.
    state.symbols.resize(1);
}

}  // namespace kestrix::ieee695
