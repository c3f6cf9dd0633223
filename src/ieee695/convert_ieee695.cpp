#include "driver/converters.h"
#include "ieee695/debug_part.h"
#include "ieee695/ieee_header.h"
#include "ieee695/ieee_state.h"
#include "output/output_files.h"

namespace kestrix {

// Reads the module header, then the blocks of the debug part. Whatever the
// input holds, the conversion succeeds once both files exist and are written
// whole: a header that is not recognised leaves them with their header
// lines, and the walk ends quietly at the first unexpected code or at the
// end of the input.
bool convert_ieee695(RunState& run, const std::string& line_file_name, const std::string& symbol_file_name,
                     ByteView input) {
    OutputFiles files;
    if (!open_output_files(run, files, line_file_name, symbol_file_name, true)) return false;
    ConversionContext context{run, input, files};
    ieee695::IeeeState state(context);
    ByteCursor cursor = cursor_over(context.input);
    if (ieee695::read_ieee_header(state, cursor)) {
        ByteCursor debug_part = cursor.at(state.header.part_offsets[4]);
        ieee695::walk_debug_part(state, debug_part);
    }
    return close_output_files(run, files);
}

}  // namespace kestrix
