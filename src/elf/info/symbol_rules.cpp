// What an entry's attributes write into entry 0 and the scope values,
// whatever the depth at which the entry is processed.
#include <string_view>

#include "driver/base_name.h"
#include "elf/dwarf/dwarf_codes.h"
#include "elf/info/info_walk.h"

namespace kestrix::elf {

// An external symbol becomes PROGRAM with an empty range, and any other becomes S_PROGRAM bounded
// by the unit's low and high pc. subprogram_rule calls this when DW_AT_low_pc arrives, so only a
// DW_AT_external read earlier in the entry decides the class.
void set_program_class(struct_symbol_entry& symbol, const ScopeValues& scope) {
    if (symbol.external != 0) {
        symbol.ident = PROGRAM;
        symbol.fstart = 0;
        symbol.fend = 0;
    } else {
        symbol.ident = S_PROGRAM;
        symbol.fstart = scope.unit_low_pc;
        symbol.fend = scope.unit_high_pc;
    }
}

namespace {

// The file name of a unit name: what follows its last ':' or '\'. A
// separator in the first character does not count, so a name without one
// after its first character is taken whole.
std::string_view unit_file_name(std::string_view text) {
    return base_name(text, ":\\");
}

// DWARF 4 and later: DW_AT_high_pc as a constant is an offset from
// DW_AT_low_pc (EntryRules::high_pc_offsets).
bool is_high_pc_offset(const InfoWalk& walk, const Attribute& attr) {
    return walk.rules.entries.high_pc_offsets && attr.name == DW_AT_high_pc && attr.form_class == FormClass::constant;
}

// Follows the symbol's type; the current entry is put back afterwards.
void follow_symbol_type(InfoWalk& walk, const Attribute& attr) {
    KeepCurrentEntry kept(walk);
    // The followed type is processed one nesting level below entry 0.
    follow_type_ref(walk, attr.number, walk.entry(0).nest + 1);
}

void compile_unit_rule(InfoWalk& walk, const Attribute& attr) {
    struct_symbol_entry& symbol = walk.entry(0);
    // Only a text name marks the entry as UNIT. Low and high pc go both into the symbol and into
    // the scope, where set_program_class later reads them for static functions.
    if (attr.is_text(DW_AT_name)) {
        set_entry_text(symbol.name, unit_file_name(attr.text()));
        symbol.ident = UNIT;
    } else if (attr.is_address(DW_AT_low_pc)) {
        walk.unit.scope.unit_low_pc = attr.number;
        symbol.fstart = attr.number;
    } else if (attr.is_address(DW_AT_high_pc)) {
        walk.unit.scope.unit_high_pc = attr.number;
        symbol.fend = attr.number;
    } else if (is_high_pc_offset(walk, attr)) {
        // The offset is added to the unit_low_pc already stored, so DW_AT_low_pc must come before
        // it. For example, low_pc 0x1000 and a constant high_pc of 0x200 give 0x1200.
        walk.unit.scope.unit_high_pc = walk.unit.scope.unit_low_pc + attr.number;
        symbol.fend = walk.unit.scope.unit_high_pc;
    }
}

void label_rule(InfoWalk& walk, const Attribute& attr) {
    struct_symbol_entry& symbol = walk.entry(0);
    if (attr.is_text(DW_AT_name)) {
        // The name is kept only when a nonzero DW_AT_external was read earlier in the same entry.
        // A label that is not external keeps whatever name entry 0 already held.
        if (symbol.external != 0) {
            set_entry_text(symbol.name, attr.text());
            symbol.ident = LABEL;
            symbol.kind = 0;
        }
    } else if (attr.is_flag(DW_AT_external)) {
        symbol.external = attr.byte;
    } else if (attr.is_address(DW_AT_low_pc)) {
        walk.unit.scope.func_low_pc = attr.number;
        symbol.has_location = 255;
        symbol.location = attr.number;
    } else if (attr.is_address(DW_AT_location)) {
        walk.unit.scope.func_high_pc = attr.number;
        symbol.has_location = 255;
        symbol.location = attr.number;
    } else if ((attr.is_expression(DW_AT_low_pc) || attr.is_expression(DW_AT_location)) &&
               attr.block_first == DW_OP_addr) {
        symbol.location = location_address(walk.unit.encoding, attr.record);
        symbol.has_location = 255;
    }
}

void subprogram_rule(InfoWalk& walk, const Attribute& attr) {
    struct_symbol_entry& symbol = walk.entry(0);
    ScopeValues& scope = walk.unit.scope;
    if (attr.name == DW_AT_decl_file) {
        // This reset comes on top of the one open_entry makes when a subprogram starts at depth 0.
        if (walk.rules.entries.scope_reset_at_decl_file) reset_function_scope(scope);
    } else if (attr.is_text(DW_AT_name)) {
        set_entry_text(symbol.name, attr.text());
    } else if (attr.is_flag(DW_AT_external)) {
        symbol.external = attr.byte;
    } else if (attr.is_reference(DW_AT_type)) {
        follow_symbol_type(walk, attr);
    } else if (attr.is_list(DW_AT_frame_base) || attr.is_expression(DW_AT_frame_base)) {
        apply_frame_base(walk, attr);
    } else if (attr.is_address(DW_AT_low_pc)) {
        symbol.has_location = 255;
        scope.func_low_pc = attr.number;
        symbol.location = attr.number;
        // The class is chosen here, at low_pc, from the external flag seen so far.
        set_program_class(symbol, scope);
    } else if (attr.is_address(DW_AT_high_pc)) {
        scope.func_high_pc = attr.number;
    } else if (is_high_pc_offset(walk, attr)) {
        // For example, func_low_pc 0x400 and a constant 0x30 give 0x430; this relies on low_pc
        // having been read first.
        scope.func_high_pc = scope.func_low_pc + attr.number;
    }
}

void variable_rule(InfoWalk& walk, const Attribute& attr) {
    struct_symbol_entry& symbol = walk.entry(0);
    if (attr.is_text(DW_AT_name)) {
        set_entry_text(symbol.name, attr.text());
    } else if (attr.is_flag(DW_AT_external)) {
        symbol.external = attr.byte;
    } else if (attr.is_reference(DW_AT_type)) {
        follow_symbol_type(walk, attr);
    } else if (attr.is_expression(DW_AT_location) || attr.is_list(DW_AT_location)) {
        apply_location(walk, attr);
    }
}

}  // namespace

// Clearing the frame base fields keeps one function's frame base from applying to the variables of
// the next.
void reset_function_scope(ScopeValues& scope) {
    scope.func_low_pc = 0;
    scope.func_high_pc = 0;
    scope.frame_base_list = 0;
    scope.frame_base_code = 0;
    scope.frame_base_is_list = false;
    scope.frame_base_op1 = 0;
    scope.frame_base_op2 = 0;
}

// apply_attribute calls this for each attribute at any depth. Tags not listed here write nothing,
// and formal parameters are handled like variables.
void apply_symbol_rule(InfoWalk& walk, std::uint32_t tag, const Attribute& attr) {
    switch (tag) {
        case DW_TAG_compile_unit: compile_unit_rule(walk, attr); break;
        case DW_TAG_label: label_rule(walk, attr); break;
        case DW_TAG_subprogram: subprogram_rule(walk, attr); break;
        case DW_TAG_variable:
        case DW_TAG_formal_parameter: variable_rule(walk, attr); break;
        default: break;
    }
}

}  // namespace kestrix::elf
