#include "driver/run.h"

#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

#include "driver/available_threads.h"
#include "driver/command_line.h"
#include "driver/converters.h"
#include "driver/field_readers.h"
#include "driver/load_input.h"
#include "driver/messages.h"
#include "driver/notices.h"
#include "driver/run_state.h"

namespace kestrix {

InputFormat recognise_format(ByteView input) {
    std::string_view head(reinterpret_cast<const char*>(input.data), input.size);
    if (match_prefix(head, "\x7F" "ELF")) return InputFormat::elf;
    if (input.size >= 1 && input.data[0] == 0xE0) return InputFormat::ieee695;
    return InputFormat::sysrof;
}

namespace {

bool convert(RunState& run, const FileNames& names, ByteView input) {
    switch (recognise_format(input)) {
        case InputFormat::elf: return convert_elf(run, names.line_file_name, names.symbol_file_name, input);
        case InputFormat::ieee695: return convert_ieee695(run, names.line_file_name, names.symbol_file_name, input);
        case InputFormat::sysrof: return convert_sysrof(run, names.line_file_name, names.symbol_file_name, input);
    }
    return false;
}

// The readers' tables grow with the input. A module too large for the
// memory left beside it fails the conversion like unreadable content; the
// files begun stay with what was written, closed on the way out.
bool convert_within_memory(RunState& run, const FileNames& names, ByteView input) {
    try {
        return convert(run, names, input);
    } catch (const std::bad_alloc&) {
        run.failure_detail =
            format_text(notices::cannot_convert, names.input_name.c_str(), system_reason(ENOMEM).c_str());
        return false;
    }
}

void write_line(OutStream& console, const std::string& line) {
    if (line.empty()) return;
    console.write(line);
    console.put('\n');
}

// The lines after the completion report or the failure message: the
// failure's detail, then the notices.
void write_closing_lines(OutStream& console, const RunState& run) {
    write_line(console, run.failure_detail);
    for (const std::string& notice : run.notices) write_line(console, notice);
}

// The unexpected-content message and the lines that say why.
int fail_conversion(OutStream& console, const RunState& run) {
    console.write_japanese(messages::unexpected_content, messages::unexpected_content_utf8);
    write_closing_lines(console, run);
    return exit_failure;
}

// --help and --version come after the banner, which every run prints
// first, and instead of the echo: nothing is converted or opened.
int show_information(OutStream& console, InfoRequest request) {
    console.write(request == InfoRequest::help ? notices::help : notices::version);
    return exit_success;
}

}  // namespace

int run_kestrix(const std::vector<std::string>& args, OutStream& console) {
    console.write(messages::banner);
    if (const InfoRequest request = find_info_request(args); request != InfoRequest::none)
        return show_information(console, request);

    CommandLine line;
    if (!parse_command_line(line, args, console)) return exit_failure;
    if (line.input_name.empty()) {
        console.write_japanese(messages::no_input_name, messages::no_input_name_utf8);
        return exit_failure;
    }

    FileNames names = derive_file_names(line);
    InputBuffer buffer;
    RunState run;
    switch (load_input(names, buffer, run.failure_detail)) {
        case LoadOutcome::loaded: break;
        case LoadOutcome::missing:
            console.write(names.input_name);
            console.write_japanese(messages::input_missing_suffix, messages::input_missing_suffix_utf8);
            write_closing_lines(console, run);
            return exit_failure;
        case LoadOutcome::read_failed:
        case LoadOutcome::out_of_memory: return fail_conversion(console, run);
    }
    run.failure_detail.clear();

    run.debug_level = line.debug_level;
    run.standard_dwarf = line.standard_dwarf;
    run.console = &console;
    run.threads = available_threads();
    ByteView input{buffer.bytes.get(), buffer.size};
    if (!convert_within_memory(run, names, input)) return fail_conversion(console, run);
    console.format("complete symbols=%lu lines=%lu\n", static_cast<unsigned long>(run.symbol_count),
                   static_cast<unsigned long>(run.line_count));
    write_closing_lines(console, run);
    return exit_success;
}

}  // namespace kestrix
