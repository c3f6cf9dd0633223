#include "ieee695/debug_part.h"

#include "driver/trace.h"
#include "ieee695/function_blocks.h"
#include "ieee695/ieee_encoding.h"
#include "ieee695/ieee_symbols.h"
#include "ieee695/ieee_trace.h"
#include "ieee695/line_blocks.h"
#include "ieee695/other_blocks.h"
#include "ieee695/type_trace.h"
#include "ieee695/variable_records.h"

namespace kestrix::ieee695 {

void walk_debug_part(IeeeState& state, ByteCursor& cursor) {
    for (;;) {
        switch (read_ieee_code(cursor)) {
            case code_bb1: read_type_block(state, cursor); break;
            case code_bb3: read_module_block(state, cursor); break;
            case code_bb5: read_line_block(state, cursor, true); break;
            case code_bb10: read_asm_block(state, cursor); break;
            case code_bb78: skip_bb78_block(state, cursor); break;
            case code_bb79: skip_bb79_block(state, cursor); break;
            default: return;
        }
    }
}

void read_type_block(IeeeState& state, ByteCursor& cursor) {
    reset_type_table(state.types);
    const std::uint32_t block_size = read_ieee_number(cursor);
    read_ieee_name(cursor, state.unit_name);
    if (cursor.failed()) return;
    trace_line(state.run(), &state.symbol_file(), "/<<<<<<<<<< IEEE-695 BB1 Information >>>>>>>>>>\n");
    trace_format(state.run(), &state.symbol_file(), "/BlockSize[%x] Unit[%s]\n", block_size, state.unit_name.c_str());
    for (;;) {
        const std::uint32_t code = read_ieee_code(cursor);
        if (code != code_nn && code != code_ty) return;
        read_type_record(state.types, code, cursor);
        if (cursor.failed()) return;
        if (code == code_ty) {
            trace_type_record(state, ready_entry(state.types));
            dump_traced_type(state, state.types.committed);
            commit_ready_entry(state.types);
        }
    }
}

void read_module_block(IeeeState& state, ByteCursor& cursor) {
    state.module_block_name.clear();
    state.module_start = 0;
    state.module_end = 0;
    const std::uint32_t block_size = read_ieee_number(cursor);
    read_ieee_name(cursor, state.module_block_name);
    if (cursor.failed()) return;
    ByteCursor scan = cursor;
    const AddressRange range = walk_module_scope(state, scan, Pass::scan);
    if (scan.failed()) {
        cursor.fail();
        return;
    }
    state.module_start = range.low;
    state.module_end = range.high;
    trace_line(state.run(), &state.symbol_file(), "/<<<<<<<<<< IEEE-695 BB3 Information >>>>>>>>>>\n");
    trace_format(state.run(), &state.symbol_file(), "/BlockSize[%x] Unit[%s] Start[0x%X] End[0x%X]\n", block_size,
                 state.module_block_name.c_str(), state.module_start, state.module_end);
    walk_module_scope(state, cursor, Pass::output);
}

AddressRange walk_module_scope(IeeeState& state, ByteCursor& cursor, Pass pass) {
    AddressRange blocks;
    for (;;) {
        switch (read_ieee_code(cursor)) {
            case code_bb4: blocks.join(read_function_block(state, cursor, pass, FunctionKind::global)); break;
            case code_bb6: blocks.join(read_function_block(state, cursor, pass, FunctionKind::local)); break;
            case code_nn:
                read_variable_record(state, cursor, pass, state.module_start, state.module_end);
                break;
            default: return blocks;
        }
    }
}

}  // namespace kestrix::ieee695
