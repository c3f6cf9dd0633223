/*
 * Runs the IEEE-695 converter on an in-memory module, writing into a scratch directory and reading
 * both output files back.
 */
#include "support/ieee695_conversion.h"

#include "driver/converters.h"
#include "driver/run_state.h"
#include "support/program_runner.h"

namespace kestrix::testing {

Ieee695Conversion convert_ieee695_module(const std::vector<std::uint8_t>& module, bool trace) {
    ScratchDir dir;
    OutStream console;
    RunState run;
    run.console = &console;
    if (trace) run.debug_level = trace_on;
    Ieee695Conversion result;
    result.succeeded =
        convert_ieee695(run, dir.file("out.LIN"), dir.file("out.SYM"), ByteView{module.data(), module.size()});
    // A file the converter did not write reads as empty.
    result.symbols = read_file(dir.file("out.SYM")).value_or("");
    result.lines = read_file(dir.file("out.LIN")).value_or("");
    result.console = console.text;
    result.symbol_count = run.symbol_count;
    result.line_count = run.line_count;
    return result;
}

std::string after_header(const std::string& file) {
    const std::size_t end = file.find('\n');
    // For "H\nbody\n" this gives "body\n"; text without a newline gives an empty string.
    return end == std::string::npos ? std::string() : file.substr(end + 1);
}

}  // namespace kestrix::testing
