// Trace output and the hexadecimal rendering of raw fields. Trace texts go to
// the output file being written (when one is given) and to the console, and
// only while tracing is on. Texts are written byte for byte, never used as
// format strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/byte_cursor.h"
#include "driver/out_stream.h"
#include "driver/run_state.h"

namespace kestrix {

// Writes `text` to `file` (may be null) and the console when tracing is on.
void trace_line(RunState& run, OutStream* file, std::string_view text);

// The level of an emit_line line, given by its caller: plain, or the trace
// level 65535 for commented copies.
enum class LineLevel : std::uint16_t { plain = 0, traced = trace_on };

// One output-file line whose trace form differs from its plain form: at the
// traced level "/" + text goes to the file and the console, otherwise the
// text goes to the file alone.
void emit_line(RunState& run, OutStream& file, std::string_view text, LineLevel level);

// Renders `count` values of `width` bytes (1, 2 or 4) from the cursor, in
// the cursor's byte order (big-endian unless it was set otherwise: an ELF
// file read with "-g" whose header says little-endian), as "0x" + two
// digits per byte + a blank each. Other widths render nothing and do not
// move the cursor. Rendering stops at the cursor's end (the cursor is then
// failed).
void render_fields(std::string& dest, ByteCursor& data, std::size_t count, unsigned width);

// A labelled trace row: the label padded or cut to 20 columns, then the
// values rendered as render_fields does and "\n", handed to trace_line.
// The values are read (and the cursor advanced) whether or not tracing is
// on.
void trace_fields(RunState& run, OutStream* file, std::string_view label, ByteCursor& data, std::size_t count,
                  unsigned width);

// The same row for numbers the reader has already decoded: each value shown
// as a field of `width` bytes (1, 2 or 4; its low bytes), as trace_fields
// shows the bytes of such a field.
void trace_values(RunState& run, OutStream* file, std::string_view label, const std::uint32_t* values,
                  std::size_t count, unsigned width);

// Appends two upper-case hexadecimal digits per byte for `count` bytes
// (count taken as 0 to 255), without separators.
void render_hex_bytes(std::string& dest, ByteCursor& data, std::uint8_t count);

}  // namespace kestrix
