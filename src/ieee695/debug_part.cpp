/*
 * Drives the walk over the debug part. walk_debug_part hands each top-level code to its block
 * reader. read_type_block rebuilds the type table from NN and TY records. read_module_block reads
 * a BB3 block twice: first a scan pass over a copied cursor to find the range of its function
 * blocks, then an output pass that writes. The type table, unit name, module range and scanned
 * blocks live in IeeeState and are reset as each block starts.
 */
#include "ieee695/debug_part.h"

#include "driver/trace.h"
#include "ieee695/function_blocks.h"
#include "ieee695/ieee_encoding.h"
#include "ieee695/ieee_symbols.h"
#include "ieee695/ieee_text.h"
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
            // Any other code ends the whole debug part, not just the current block. A failed
            // cursor also lands here, so the walk stops.
            default: return;
        }
    }
}

void read_type_block(IeeeState& state, ByteCursor& cursor) {
    // The table is cleared before the size is read, so even a BB1 cut off in its header leaves no
    // types from an earlier block.
    reset_type_table(state.types);
    const std::uint32_t block_size = read_ieee_number(cursor);
    read_ieee_name(cursor, state.unit_name);
    if (cursor.failed()) return;
    trace_line(state.run(), &state.symbol_file(), "/<<<<<<<<<< IEEE-695 BB1 Information >>>>>>>>>>\n");
    if (state.run().tracing()) {
        TraceText line(state.text_scratch);
        line.text("/BlockSize[").lower_hex(block_size).text("] Unit[").text(state.unit_name).text("]\n");
        trace_line(state.run(), &state.symbol_file(), line.view());
    }
    for (;;) {
        const std::uint32_t code = read_ieee_code(cursor);
        // An NN record only goes into the table. Only a TY record completes an entry, which is
        // traced and dumped while still the ready entry and only then committed.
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
    // These are cleared first, so a BB3 cut off in its header keeps no range or scan results from
    // the previous module.
    state.scanned_blocks.clear();
    state.module_block_name.clear();
    state.module_start = 0;
    state.module_end = 0;
    const std::uint32_t block_size = read_ieee_number(cursor);
    read_ieee_name(cursor, state.module_block_name);
    if (cursor.failed()) return;
    // The scan works on a copy, so the output pass can read the same contents again from `cursor`.
    ByteCursor scan = cursor;
    const AddressRange range = walk_module_scope(state, scan, Pass::scan);
    if (scan.failed()) {
        // A failed scan fails the real cursor as well. Nothing of this module is written, and
        // every reader stops at its next code.
        cursor.fail();
        return;
    }
    // The range is stored before the output pass, so variable records read in it get the module's
    // start and end. During the scan pass both are still 0, as cleared above.
    state.module_start = range.low;
    state.module_end = range.high;
    trace_line(state.run(), &state.symbol_file(), "/<<<<<<<<<< IEEE-695 BB3 Information >>>>>>>>>>\n");
    if (state.run().tracing()) {
        TraceText line(state.text_scratch);
        line.text("/BlockSize[").lower_hex(block_size).text("] Unit[").text(state.module_block_name);
        line.text("] Start[0x").hex(state.module_start).text("] End[0x").hex(state.module_end).text("]\n");
        trace_line(state.run(), &state.symbol_file(), line.view());
    }
    // The output pass walks the original cursor from just after the name, and its returned range
    // is not needed.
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
