// Where a variable or parameter lives (its DW_AT_location) and what a
// subprogram's DW_AT_frame_base keeps for the variables after it.
#include "elf/dwarf/dwarf_codes.h"
#include "elf/info/info_walk.h"
#include "elf/location/location_list.h"
#include "elf/location/register_names.h"
#include "elf/location/standard_location_list.h"

namespace kestrix::elf {

namespace {

bool is_register_operation(std::uint32_t code) {
    return (code >= DW_OP_reg0 && code <= DW_OP_breg31) || code == DW_OP_regx || code == DW_OP_bregx;
}

void set_function_range(InfoWalk& walk, struct_symbol_entry& symbol) {
    symbol.fstart = walk.unit.scope.func_low_pc;
    symbol.fend = walk.unit.scope.func_high_pc;
}

// The register text of the entry's location; a location without a name
// leaves regn as it was.
void set_register_text(InfoWalk& walk, struct_symbol_entry& symbol) {
    std::string text = name_location_register(walk.elf.file.register_machine, symbol.regcode, symbol.regop1, symbol.regop2);
    if (!text.empty()) set_entry_text(symbol.regn, text);
}

// Reads the location list at `offset` into the floc rows of entry 0. Without
// ".debug_loc" there is no list to read and the rows stay as they are.
void read_symbol_list(InfoWalk& walk, std::uint32_t offset) {
    struct_symbol_entry& symbol = walk.entry(0);
    symbol.floc_past_first_row = true;
    switch (walk.rules.location_lists) {
        case LocationLists::one_byte_lengths: {
            if (!debug_loc_present(walk.elf.file)) return;
            ByteCursor cursor = location_list_cursor(walk.elf.file, offset);
            return read_location_list(walk.elf, walk.unit.encoding, walk.symbol_file, walk.unit.scope.unit_low_pc,
                                      &symbol.floc, cursor,
                                      false);
        }
        case LocationLists::standard:
            return read_unit_location_list(walk.elf, walk.unit.encoding, &symbol.floc, offset);
    }
}

// A frame-relative variable: described by the frame base's own operation
// when the frame base is an expression, else as an offset from FB with the
// frame base's list in the floc rows.
void frame_base_rule(InfoWalk& walk, struct_symbol_entry& symbol, const location_operation& record) {
    const ScopeValues& scope = walk.unit.scope;
    if (scope.frame_base_code == 0) {
        symbol.regcode = record.opcode;
        symbol.regop1 = record.operand1;
        symbol.regop2 = record.operand2;
        // A subprogram without a frame base list has no list to read.
        if (scope.frame_base_is_list) read_symbol_list(walk, scope.frame_base_list);
    } else {
        symbol.regcode = scope.frame_base_code;
        symbol.regop1 = record.operand1;
        symbol.regop2 = record.operand2;
        // The variable's address is the frame base plus its offset, so the
        // frame base's own offset counts too: DW_OP_bregN carries it in its
        // first operand, DW_OP_bregx in its second (after the register).
        const std::uint32_t offset = static_cast<std::uint32_t>(record.operand1);
        if (scope.frame_base_code >= DW_OP_breg0 && scope.frame_base_code <= DW_OP_breg31) {
            symbol.regop1 = static_cast<std::int32_t>(offset + static_cast<std::uint32_t>(scope.frame_base_op1));
        } else if (scope.frame_base_code == DW_OP_bregx) {
            symbol.regop1 = scope.frame_base_op1;
            symbol.regop2 = static_cast<std::int32_t>(offset + static_cast<std::uint32_t>(scope.frame_base_op2));
        }
    }
    set_register_text(walk, symbol);
}

// The offset of the list an attribute names: its value, or for
// DW_FORM_loclistx the offset its index stands for (0 when the table has
// none).
std::uint32_t list_offset(const InfoWalk& walk, const Attribute& attr) {
    if (attr.form_class != FormClass::list_index) return attr.number;
    std::uint64_t offset = 0;
    if (!loclist_offset(walk.elf.file, walk.unit.encoding, attr.value->number, offset)) return 0;
    return static_cast<std::uint32_t>(offset);
}

}  // namespace

void apply_location(InfoWalk& walk, const Attribute& attr) {
    struct_symbol_entry& symbol = walk.entry(0);
    if (attr.is_list(DW_AT_location)) {
        symbol.ident = LOCAL_F;
        set_function_range(walk, symbol);
        symbol.regcode = DW_OP_fbreg;
        symbol.regop1 = 0;
        symbol.regop2 = 0;
        read_symbol_list(walk, list_offset(walk, attr));
        set_register_text(walk, symbol);
        return;
    }
    const std::uint8_t first = attr.block_first;
    const location_operation& record = attr.record;
    if (first == 0) {
        symbol.ident = NON;
        set_function_range(walk, symbol);
    } else if (first == DW_OP_addr) {
        if (symbol.external != 0) {
            symbol.ident = VARIABLE;
        } else {
            symbol.ident = LOCAL_S;
            if (walk.unit.scope.func_low_pc != 0) {
                set_function_range(walk, symbol);
            } else {
                symbol.fstart = walk.unit.scope.unit_low_pc;
                symbol.fend = walk.unit.scope.unit_high_pc;
            }
        }
        symbol.has_location = 255;
        symbol.location = location_address(walk.unit.encoding, record);
    } else if (is_register_operation(first)) {
        symbol.ident = LOCAL_R;
        set_function_range(walk, symbol);
        symbol.regcode = record.opcode;
        symbol.regop1 = record.operand1;
        symbol.regop2 = record.operand2;
        set_register_text(walk, symbol);
    } else if (first == DW_OP_fbreg) {
        symbol.ident = LOCAL_F;
        set_function_range(walk, symbol);
        frame_base_rule(walk, symbol, record);
    }
}

void apply_frame_base(InfoWalk& walk, const Attribute& attr) {
    ScopeValues& scope = walk.unit.scope;
    if (attr.is_list(DW_AT_frame_base)) {
        scope.frame_base_list = list_offset(walk, attr);
        scope.frame_base_is_list = true;
    } else if (walk.rules.entries.cfa_frame_base && attr.block_first == DW_OP_call_frame_cfa) {
        // The canonical frame address is the frame base itself: "FB".
        scope.frame_base_code = 0;
    } else {
        scope.frame_base_code = attr.record.opcode;
        scope.frame_base_op1 = attr.record.operand1;
        scope.frame_base_op2 = attr.record.operand2;
    }
}

}  // namespace kestrix::elf
