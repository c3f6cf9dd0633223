/*
 * Builds fixed-layout trace rows and sends trace text on its way. Each row starts with a label cut
 * or padded to 20 columns and carries fields written as "0x" plus upper-case hex. Rows are capped
 * in length before trace_line hands them to the file and the console, which happens only while
 * tracing is on. trace_fields moves the cursor even when tracing is off, so a reader's position
 * does not depend on the trace switch.
 */
#include "driver/trace.h"

namespace kestrix {

namespace {
constexpr std::size_t label_columns = 20;
constexpr std::size_t max_trace_line = 1023;  // characters before the terminator

bool field_width(unsigned width) { return width == 1 || width == 2 || width == 4; }

// "0x", two digits per byte of the field and a blank.
void append_field(std::string& dest, std::uint64_t value, unsigned width) {
    dest += "0x";
    // Width 1 gives two digits, so 0x1F becomes "0x1F "; width 4 gives eight digits.
    append_hex(dest, value, static_cast<int>(2 * width));
    dest.push_back(' ');
}

std::string row_start(std::string_view label) {
    std::string line(label.substr(0, label_columns));
    line.resize(label_columns, ' ');
    return line;
}

void finish_row(RunState& run, OutStream* file, std::string& line) {
    // Cuts the row to 1022 characters before adding the line end, so a finished row is at most
    // 1023 characters.
    if (line.size() > max_trace_line - 1) line.resize(max_trace_line - 1);
    line.push_back('\n');
    trace_line(run, file, line);
}

}  // namespace

void trace_line(RunState& run, OutStream* file, std::string_view text) {
    if (!run.tracing()) return;
    if (file) file->write(text);
    if (run.console) run.console->write(text);
}

void emit_line(RunState& run, OutStream& file, std::string_view text, LineLevel level) {
    // The caller's level alone chooses the traced form; it is written whether or not tracing is
    // on.
    if (level != LineLevel::traced) {
        file.write(text);
        return;
    }
    file.put('/');
    file.write(text);
    if (run.console) {
        run.console->put('/');
        run.console->write(text);
    }
}

void render_fields(std::string& dest, ByteCursor& data, std::size_t count, unsigned width) {
    if (!field_width(width)) return;
    for (std::size_t i = 0; i < count; ++i) {
        if (!data.has(width)) {
            data.fail();
            return;
        }
        append_field(dest, data.number(width), width);
    }
}

void trace_fields(RunState& run, OutStream* file, std::string_view label, ByteCursor& data, std::size_t count,
                  unsigned width) {
    if (!run.tracing()) {
        // Same movement as the rendering below, without building the text.
        if (field_width(width)) {
            std::size_t want = count * width;
            // With count 2^62 and width 4 on a 64-bit size_t the product wraps; using SIZE_MAX
            // instead makes the skip fail, as reading that many fields would.
            if (count != 0 && want / count != width) want = SIZE_MAX;  // overflow: surely past the end
            if (!data.skip(want)) data.fail();
        }
        return;
    }
    std::string line = row_start(label);
    render_fields(line, data, count, width);
    finish_row(run, file, line);
}

void trace_values(RunState& run, OutStream* file, std::string_view label, const std::uint32_t* values,
                  std::size_t count, unsigned width) {
    if (!run.tracing() || !field_width(width)) return;
    // Keeps only the low bytes: width 1 gives mask 0xFF, so 0x1234 shows as "0x34 ".
    const std::uint64_t mask = (std::uint64_t{1} << (8 * width)) - 1;
    std::string line = row_start(label);
    for (std::size_t i = 0; i < count; ++i) append_field(line, values[i] & mask, width);
    finish_row(run, file, line);
}

void render_hex_bytes(std::string& dest, ByteCursor& data, std::uint8_t count) {
    for (unsigned i = 0; i < count; ++i) {
        if (data.at_end()) {
            data.fail();
            return;
        }
        append_hex(dest, data.u8(), 2);
    }
}

}  // namespace kestrix
