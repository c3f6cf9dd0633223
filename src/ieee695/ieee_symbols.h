// The IEEE-695 struct symbol table of the symbol being written: restarting
// it, completing it, writing it as struct records, and the trace-mode dump
// of a traced type.
#pragma once

#include <cstdint>
#include <string>

#include "driver/trace.h"
#include "ieee695/ieee_state.h"

namespace kestrix::ieee695 {

// Register code of a variable relative to the frame base (FB).
constexpr std::uint32_t frame_base_code = 0x100B;
// Register codes are this plus the register number.
constexpr std::uint32_t register_code_base = 0x1000;

// One zeroed entry 0 and nothing after it.
void restart_symbol_table(IeeeState& state);

// The register name of a register code ("R0" for 0x1005), empty when the
// code names no register of the target.
std::string register_name(std::uint32_t regcode);

// Counts every entry as a symbol, gives members the range of the structure
// above them, sizes and register texts.
void complete_ieee_table(IeeeState& state);

// Completes the table and writes its named entries as struct records at
// `level` (plain, or traced for commented copies also shown on the console).
void dump_ieee_table(IeeeState& state, LineLevel level);

// In trace mode, after the trace lines of a TY record: the type written as
// struct records in comment form (a structure's tag names entry 0; other
// types leave it unnamed and write nothing, but still count).
void dump_traced_type(IeeeState& state, std::size_t type_pos);

}  // namespace kestrix::ieee695
