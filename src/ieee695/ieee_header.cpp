/*
 * Reads the module header into state.header in its fixed order: MB with the processor and module
 * names, AD with three bytes, then the eight ASW part offsets. Only when the cursor never failed
 * is the header traced into the symbol file, as a title, a names line and rows of numbers.
 */
#include "ieee695/ieee_header.h"

#include "driver/trace.h"
#include "ieee695/ieee_encoding.h"
#include "ieee695/ieee_text.h"

namespace kestrix::ieee695 {

namespace {

// Labels of the eight part offsets, indexed by ASW number.
constexpr const char* part_labels[8] = {"/AdrOff", "/EnvOff", "/SctOff", "/ExtOff",
                                        "/DbgOff", "/DatOff", "/TraOff", "/ModOff"};

// A trace row of numbers, each shown as a 4-byte field.
void trace_numbers(IeeeState& state, const char* label, const std::uint32_t* values, std::size_t count) {
    trace_values(state.run(), &state.symbol_file(), label, values, count, 4);
}

void trace_header(IeeeState& state) {
    const ieee_header& h = state.header;
    trace_line(state.run(), &state.symbol_file(), "/<<<<<<<<<< IEEE-695 Header >>>>>>>>>>\n");
    TraceText line(state.text_scratch);
    line.text("/Machin[").text(h.processor).text("] Module[").text(h.module).text("]\n");
    trace_line(state.run(), &state.symbol_file(), line.view());
    trace_numbers(state, "/AD", h.ad.data(), h.ad.size());
    // Each offset gets its own row under its label.
    for (std::size_t k = 0; k < h.part_offsets.size(); ++k) trace_numbers(state, part_labels[k], &h.part_offsets[k], 1);
}

}  // namespace

bool read_ieee_header(IeeeState& state, ByteCursor& cursor) {
    ieee_header& h = state.header;
    if (read_ieee_code(cursor) != code_mb) return false;
    read_ieee_name(cursor, h.processor);
    read_ieee_name(cursor, h.module);
    if (read_ieee_code(cursor) != code_ad) return false;
    // The three AD values are single bytes, not IEEE numbers.
    for (std::uint32_t& value : h.ad) value = cursor.u8();
    // ASW 0 to 7 must follow in order; a code that is not the expected one
    // is consumed and leaves that offset 0.
    for (std::uint32_t k = 0; k < h.part_offsets.size(); ++k) {
        // The byte after ASW must equal k. On a mismatch only the code is consumed, and the bytes
        // after it are read as the next code.
        if (read_ieee_code(cursor) == code_asw && cursor.peek() == k && !cursor.at_end()) {
            cursor.skip(1);
            h.part_offsets[k] = read_ieee_number(cursor);
        }
    }
    // Any read past the end failed the cursor, so a truncated header returns false before anything
    // is traced.
    if (cursor.failed()) return false;
    trace_header(state);
    return true;
}

}  // namespace kestrix::ieee695
