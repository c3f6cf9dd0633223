#include "ieee695/line_blocks.h"

#include <string>

#include "driver/base_name.h"
#include "driver/trace.h"
#include "ieee695/dated_header.h"
#include "ieee695/ieee_encoding.h"
#include "ieee695/ieee_text.h"
#include "output/line_slots.h"
#include "output/output_files.h"

namespace kestrix::ieee695 {

std::string_view source_base_name(std::string_view name) { return base_name(name, ":\\/"); }

void flush_ieee_lines(IeeeState& state) {
    write_file_line(state.line_file(), source_base_name(state.unit_name));
    flush_line_slots(state.lines, state.line_file(), state.run());
}

namespace {

// "/NN[0x<name index>] line[<line>] adr[0x<address>]\n", one per line
// record: built in place, as there is one for every address of the code.
void trace_line_record(IeeeState& state, std::uint32_t name_index, std::uint32_t line, std::uint32_t address) {
    if (!state.run().tracing()) return;
    char text[64];  // fixed texts 26, two numbers of 8 and one of 11
    char* p = put_text(text, "/NN[0x");
    p = put_hex(p, name_index);
    p = put_text(p, "] line[");
    p = put_decimal(p, static_cast<std::int32_t>(line));
    p = put_text(p, "] adr[0x");
    p = put_hex(p, address);
    p = put_text(p, "]\n");
    trace_line(state.run(), &state.line_file(), std::string_view(text, static_cast<std::size_t>(p - text)));
}

// The records of a block up to the code that ends it. Values inside ATN
// records (type index, attribute, line, column) are all read as numbers,
// so a field of more than one byte (a column of 128 or more, say) keeps
// the reader in step.
void read_line_records(IeeeState& state, ByteCursor& cursor, bool top_level) {
    std::uint32_t line = 0;
    for (;;) {
        switch (read_ieee_code(cursor)) {
            case code_nn:
                read_ieee_number(cursor);
                cursor.skip(1);  // the length of the empty name
                break;
            case code_atn: {
                read_ieee_number(cursor);  // name index
                read_ieee_number(cursor);  // type index
                read_ieee_number(cursor);  // attribute
                const std::uint32_t number = read_ieee_number(cursor);
                read_ieee_number(cursor);  // column
                if (!cursor.failed()) line = number;
                break;
            }
            case code_asn: {  // an address given as an expression: only its first number
                const std::uint32_t name_index = read_ieee_number(cursor);
                const std::uint32_t address = read_ieee_number(cursor);
                if (cursor.failed()) return;
                if (top_level) record_line_slot(state.lines, line, address);
                trace_line_record(state, name_index, line, address);
                break;
            }
            case code_bb5:
                read_line_block(state, cursor, false);
                break;
            default:
                return;
        }
    }
}

}  // namespace

void read_line_block(IeeeState& state, ByteCursor& cursor, bool top_level) {
    BlockLevel level(state, cursor);
    if (!level.entered()) return;
    DatedHeader h = read_dated_header(cursor, ToolField::absent);
    if (cursor.failed()) return;
    // A nested block (an included file) is traced under the unit's name.
    if (top_level) state.unit_name = std::move(h.name);
    trace_dated_header(state.run(), &state.line_file(), "/<<<<<<<<<< IEEE-695 Line Information >>>>>>>>>>\n", h,
                       state.unit_name);
    read_line_records(state, cursor, top_level);
    // Also when the records ran past the end of the input: the pairs
    // recorded so far are written, as at any other code that ends a block.
    if (top_level) flush_ieee_lines(state);
}

}  // namespace kestrix::ieee695
