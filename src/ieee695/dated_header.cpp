/*
 * Reads and traces the header that several block kinds share. read_dated_header fills a
 * DatedHeader in the order its fields appear in the input, and trace_dated_header writes it back
 * out as a title line and one field line, but only while tracing is on.
 */
#include "ieee695/dated_header.h"

#include "driver/trace.h"
#include "ieee695/ieee_encoding.h"
#include "ieee695/ieee_text.h"

namespace kestrix::ieee695 {

DatedHeader read_dated_header(ByteCursor& cursor, ToolField tool_field) {
    DatedHeader h;
    h.tool_field = tool_field;
    h.block_size = read_ieee_number(cursor);
    read_ieee_name(cursor, h.name);
    if (tool_field == ToolField::present) {
        cursor.skip(1);
        read_ieee_number(cursor);
        read_ieee_name(cursor, h.tool);
    }
    // All six numbers are read even once the cursor has failed, and nothing here checks for that;
    // the caller checks the cursor.
    for (std::uint32_t& field : h.date) field = read_ieee_number(cursor);
    return h;
}

void trace_dated_header(RunState& run, OutStream* file, std::string_view title, const DatedHeader& h,
                        std::string_view unit) {
    if (!run.tracing()) return;
    trace_line(run, file, title);
    // Each label opens with the "]" that closes the field before it, which is why the closing
    // "]\n" is written separately after the loop.
    static constexpr std::string_view date_labels[6] = {"] year[", "] mon[", "] day[", "] h[", "] m[", "] s["};
    std::string text;
    TraceText line(text);
    line.text("/BlockSize[").lower_hex(h.block_size).text("] Unit[").text(unit);
    if (h.tool_field == ToolField::present) line.text("] Tool[").text(h.tool);
    // The date fields show as signed 32-bit numbers.
    for (std::size_t i = 0; i < 6; ++i) line.text(date_labels[i]).decimal(static_cast<std::int32_t>(h.date[i]));
    line.text("]\n");
    trace_line(run, file, line.view());
}

}  // namespace kestrix::ieee695
