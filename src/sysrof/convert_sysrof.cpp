#include "driver/converters.h"
#include "sysrof/module_records.h"
#include "sysrof/record_reader.h"
#include "sysrof/source_lines.h"
#include "sysrof/symbols.h"

namespace kestrix {

namespace sysrof {
namespace {

// After a type record has opened a symbol line: an array record directly
// behind it closes the line with its bounds; anything else closes it with
// "\n" and is read again by the walk. False when the record ahead is
// unreadable.
bool close_symbol_line(SysrofState& state, ByteCursor& cursor) {
    // A type record that is the last record of the module has nothing
    // behind it: its line is ended and the module is complete.
    if (cursor.at_end()) {
        state.symbol_file().put('\n');
        return true;
    }
    ByteCursor ahead = cursor;
    std::optional<SysrofRecord> record = read_sysrof_record(state, ahead);
    if (!record) {
        state.symbol_file().put('\n');
        return false;
    }
    if (record->type == array_record) {
        cursor = ahead;
        write_array_bounds(state, cursor_over(record->payload));
    } else {
        state.symbol_file().put('\n');
    }
    return true;
}

bool walk_records(SysrofState& state, ByteCursor& cursor) {
    while (!cursor.at_end()) {
        std::optional<SysrofRecord> record = read_sysrof_record(state, cursor);
        if (!record) return false;
        // Each handler gets a cursor of its own over the payload, made in
        // place.
        const ByteView payload = record->payload;
        switch (record->type) {
            case header_record:
                if (!read_header_record(state, cursor_over(payload))) return false;
                break;
            case section_record: read_section_record(state, cursor_over(payload)); break;
            case source_file_record: write_source_file(state, cursor_over(payload)); break;
            case line_number_record: write_line_numbers(state, cursor_over(payload)); break;
            case symbol_record: read_symbol_record(state, cursor_over(payload)); break;
            case type_record:
                if (write_symbol_type(state, cursor_over(payload)) && !close_symbol_line(state, cursor)) return false;
                break;
            default: break;  // other records, and array records met elsewhere
        }
    }
    return true;
}

}  // namespace
}  // namespace sysrof

bool convert_sysrof(RunState& run, const std::string& line_file_name, const std::string& symbol_file_name,
                    ByteView input) {
    OutputFiles files;
    if (!open_output_files(run, files, line_file_name, symbol_file_name, false)) return false;
    ConversionContext context{run, input, files};
    sysrof::SysrofState state(context);
    ByteCursor cursor = cursor_over(context.input);
    const bool converted = sysrof::walk_records(state, cursor);
    const bool written = close_output_files(run, files);
    return converted && written;
}

}  // namespace kestrix
