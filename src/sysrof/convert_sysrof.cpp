#include "driver/converters.h"
#include "sysrof/module_records.h"
#include "sysrof/record_reader.h"
#include "sysrof/source_lines.h"
#include "sysrof/symbols.h"

namespace kestrix {

namespace {

// After a type record has opened a symbol line: an array record directly
// behind it closes the line with its bounds; anything else closes it with
// "\n" and is read again by the walk. False when the record ahead is
// unreadable.
bool close_symbol_line(SysrofState& state, ByteCursor& cursor) {
    // A type record that is the last record of the module has nothing
    // behind it: its line is ended and the module is complete.
    if (cursor.at_end()) {
        state.files.symbol_file.put('\n');
        return true;
    }
    ByteCursor ahead = cursor;
    std::optional<std::uint8_t> type = read_sysrof_record(state, ahead);
    if (!type) {
        state.files.symbol_file.put('\n');
        return false;
    }
    if (*type == array_record) {
        cursor = ahead;
        write_array_bounds(state);
    } else {
        state.files.symbol_file.put('\n');
    }
    return true;
}

bool walk_records(SysrofState& state, ByteCursor& cursor) {
    while (!cursor.at_end()) {
        std::optional<std::uint8_t> type = read_sysrof_record(state, cursor);
        if (!type) return false;
        switch (*type) {
            case header_record:
                if (!read_header_record(state)) return false;
                break;
            case section_record: read_section_record(state); break;
            case source_file_record: write_source_file(state); break;
            case line_number_record: write_line_numbers(state); break;
            case symbol_record: read_symbol_record(state); break;
            case type_record:
                if (write_symbol_type(state) && !close_symbol_line(state, cursor)) return false;
                break;
            default: break;  // other records, and array records met elsewhere
        }
    }
    return true;
}

}  // namespace

bool convert_sysrof(RunState& run, const std::string& line_file_name, const std::string& symbol_file_name,
                    ByteView input) {
    SysrofState state;
    state.run = &run;
    if (!open_output_files(state.files, line_file_name, symbol_file_name, false)) return false;
    ByteCursor cursor = cursor_over(input);
    const bool converted = walk_records(state, cursor);
    const bool written = close_output_files(state.files);
    return converted && written;
}

}  // namespace kestrix
