#include "ieee695/dated_header.h"

#include "driver/trace.h"
#include "ieee695/ieee_encoding.h"
#include "ieee695/ieee_trace.h"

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
    for (std::uint32_t& field : h.date) field = read_ieee_number(cursor);
    return h;
}

void trace_dated_header(RunState& run, OutStream* file, std::string_view title, const DatedHeader& h,
                        std::string_view unit) {
    if (!run.tracing()) return;
    trace_line(run, file, title);
    const std::string unit_name(unit);
    int d[6];
    for (std::size_t i = 0; i < 6; ++i) d[i] = static_cast<int>(h.date[i]);
    if (h.tool_field == ToolField::present) {
        trace_format(run, file, "/BlockSize[%x] Unit[%s] Tool[%s] year[%d] mon[%d] day[%d] h[%d] m[%d] s[%d]\n",
                     h.block_size, unit_name.c_str(), h.tool.c_str(), d[0], d[1], d[2], d[3], d[4], d[5]);
    } else {
        trace_format(run, file, "/BlockSize[%x] Unit[%s] year[%d] mon[%d] day[%d] h[%d] m[%d] s[%d]\n",
                     h.block_size, unit_name.c_str(), d[0], d[1], d[2], d[3], d[4], d[5]);
    }
}

}  // namespace kestrix::ieee695
