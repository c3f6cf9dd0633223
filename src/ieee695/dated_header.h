// The header that BB5, BB10 and BB78 blocks share: block size, name and the
// date and time the block was written; BB10 adds the tool that wrote it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/byte_cursor.h"
#include "driver/out_stream.h"
#include "driver/run_state.h"

namespace kestrix::ieee695 {

// Whether a tool stands between the name and the date (BB10 only).
enum class ToolField { absent, present };

struct DatedHeader {
    ToolField tool_field = ToolField::absent;
    std::uint32_t block_size = 0;
    std::string name;
    std::string tool;
    std::array<std::uint32_t, 6> date{};  // year, month, day, hour, minute, second
};

// Reads the header after the block code. With the tool field, a byte and a
// number before the tool's name are skipped. A header cut off by the end of
// the input fails the cursor.
DatedHeader read_dated_header(ByteCursor& cursor, ToolField tool_field);

// The two trace lines of the header: `title`, then the header's fields with
// `unit` as the unit name.
void trace_dated_header(RunState& run, OutStream* file, std::string_view title, const DatedHeader& h,
                        std::string_view unit);

}  // namespace kestrix::ieee695
