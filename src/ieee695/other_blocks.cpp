/*
 * Reads the assembler-module block (BB10) with the section blocks (BB11) inside it, and reads past
 * the 0x4E and 0x4F blocks. Each reader first reads its header. When the cursor has failed, it
 * stops there. Otherwise it writes a banner and the header to the symbol file as trace lines. It
 * then loops over record codes: every code it accepts reads one record, and the first code it does
 * not accept ends the block. Only the NN records of BB10 give anything beyond trace lines.
 */
#include "ieee695/other_blocks.h"

#include <string>

#include "driver/trace.h"
#include "ieee695/dated_header.h"
#include "ieee695/ieee_encoding.h"
#include "ieee695/ieee_text.h"
#include "ieee695/variable_records.h"

namespace kestrix::ieee695 {

namespace {

// Reads and drops `count` numbers, the fields of ATN and ASN records that the skipped blocks do
// not keep.
void read_numbers(ByteCursor& cursor, int count) {
    for (int i = 0; i < count; ++i) read_ieee_number(cursor);
}

}  // namespace

void read_asm_block(IeeeState& state, ByteCursor& cursor) {
    // The BB10 header carries the tool field; the 0x4E header read below does not.
    const DatedHeader h = read_dated_header(cursor, ToolField::present);
    // A cut-off header leaves nothing to trace, so no records are read either.
    if (cursor.failed()) return;
    trace_dated_header(state.run(), &state.symbol_file(), "/<<<<<<<<<< IEEE-695 BB10 Information >>>>>>>>>>\n", h,
                       h.name);
    for (;;) {
        switch (read_ieee_code(cursor)) {
            case code_bb11: read_section_block(state, cursor); break;
            case code_nn:
                // Variables are written in the output pass, bounded by the module range that the
                // last module block left in the state.
                read_variable_record(state, cursor, Pass::output, state.module_start, state.module_end);
                break;
            // BE and every other unaccepted code end the block alike.
            default: return;
        }
    }
}

// A BB11 block has nothing inside: its BE follows the header. When another
// code stands there, it ends the block like any code a block does not
// accept (consumed, and no BE number read), and the BB10 block goes on
// after it.
void read_section_block(IeeeState& state, ByteCursor& cursor) {
    const std::uint32_t block_size = read_ieee_number(cursor);
    read_ieee_name_view(cursor);
    const std::uint32_t type = read_ieee_number(cursor);
    const std::uint32_t start = read_ieee_number(cursor);
    const std::uint32_t address = read_ieee_number(cursor);
    // One byte between the address and the hp number is passed over unread.
    cursor.skip(1);
    const std::uint32_t hp = read_ieee_number(cursor);
    if (cursor.failed()) return;
    trace_line(state.run(), &state.symbol_file(), "/<<<<<<<<<< IEEE-695 BB11 Information >>>>>>>>>>\n");
    if (state.run().tracing()) {
        TraceText line(state.text_scratch);
        line.text("/BlockSize[").lower_hex(block_size).text("] Type[0x").hex(type).text("] st[0x").hex(start);
        line.text("] adr[0x").hex(address).text("] hp[0x").hex(hp).text("]\n");
        trace_line(state.run(), &state.symbol_file(), line.view());
    }
    if (read_ieee_code(cursor) == code_be) read_ieee_number(cursor);
}

void skip_bb78_block(IeeeState& state, ByteCursor& cursor) {
    // Nested 0x4E blocks recurse through this function. When BlockLevel does not enter a level,
    // the block returns before its header is read.
    BlockLevel level(state, cursor);
    if (!level.entered()) return;
    const DatedHeader h = read_dated_header(cursor, ToolField::absent);
    if (cursor.failed()) return;
    trace_dated_header(state.run(), &state.symbol_file(), "/<<<<<<<<<< IEEE-695 BB78 Information >>>>>>>>>>\n", h,
                       h.name);
    for (;;) {
        switch (read_ieee_code(cursor)) {
            case code_nn:
                read_ieee_number(cursor);
                read_ieee_name_view(cursor);
                break;
            // ATN records carry five numbers here, ASN records two.
            case code_atn: read_numbers(cursor, 5); break;
            case code_asn: read_numbers(cursor, 2); break;
            case code_bb78: skip_bb78_block(state, cursor); break;
            default: return;
        }
    }
}

// The 0x4F block has no dated header, only a number and a name, and it has no nesting level
// because it holds no blocks of its own.
void skip_bb79_block(IeeeState& state, ByteCursor& cursor) {
    read_ieee_number(cursor);
    read_ieee_name_view(cursor);
    if (cursor.failed()) return;
    trace_line(state.run(), &state.symbol_file(), "/<<<<<<<<<< IEEE-695 BB79 Information >>>>>>>>>>\n");
    for (;;) {
        switch (read_ieee_code(cursor)) {
            case code_nn:
                read_ieee_number(cursor);
                read_ieee_name_view(cursor);
                break;
            case code_asn: read_numbers(cursor, 2); break;
            default: return;
        }
    }
}

}  // namespace kestrix::ieee695
