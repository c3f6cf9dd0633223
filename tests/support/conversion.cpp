/*
 * Runs one converter on a test's bytes inside a fresh scratch directory, with console output
 * captured in memory and tracing, DWARF mode and thread count set on the run state. After the call
 * it reads back both output files and copies the success flag, file texts, console text, notices
 * and counters into one Conversion. The vector overload only copies its bytes into a string and
 * calls the string overload.
 */
#include "support/conversion.h"

#include "support/program_runner.h"

namespace kestrix::testing {

Conversion convert_bytes(ConverterFn converter, const std::string& input, bool trace, bool standard_dwarf,
                         std::uint32_t threads) {
    ScratchDir dir;
    OutStream console;
    RunState run;
    run.console = &console;
    if (trace) run.debug_level = trace_on;
    run.standard_dwarf = standard_dwarf;
    run.threads = threads;
    Conversion result;
    // The view points into `input` without copying, which is fine because the converter finishes
    // before this function returns.
    ByteView view{reinterpret_cast<const std::uint8_t*>(input.data()), input.size()};
    result.ok = converter(run, dir.file("out.LIN"), dir.file("out.SYM"), view);
    auto lin = read_file(dir.file("out.LIN"));
    auto sym = read_file(dir.file("out.SYM"));
    // A file the converter did not write reads back empty, so the written flags are what tell a
    // missing file from an empty one.
    result.line_file_written = lin.has_value();
    result.symbol_file_written = sym.has_value();
    result.line_file = lin.value_or("");
    result.symbol_file = sym.value_or("");
    result.console = console.text;
    result.notices = run.notices;
    result.symbols = run.symbol_count;
    result.lines = run.line_count;
    return result;
}

Conversion convert_bytes(ConverterFn converter, const std::vector<std::uint8_t>& input, bool trace,
                         bool standard_dwarf, std::uint32_t threads) {
    return convert_bytes(converter, std::string(input.begin(), input.end()), trace, standard_dwarf, threads);
}

std::string after_header(const std::string& file) {
    const std::size_t end = file.find('\n');
    // Without a newline there is no body, so the result is empty; "H\nbody" gives "body".
    return end == std::string::npos ? std::string() : file.substr(end + 1);
}

}  // namespace kestrix::testing
