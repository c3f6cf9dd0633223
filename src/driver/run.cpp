#include "driver/run.h"

#include <cstdint>
#include <vector>

#include "driver/command_line.h"
#include "driver/converters.h"
#include "driver/field_readers.h"
#include "driver/load_input.h"
#include "driver/messages.h"
#include "driver/run_state.h"

namespace kestrix {

InputFormat recognise_format(ByteView input) {
    std::string_view head(reinterpret_cast<const char*>(input.data), input.size);
    if (match_prefix(head, "\x7F" "ELF")) return InputFormat::elf;
    if (input.size >= 1 && input.data[0] == 0xE0) return InputFormat::ieee695;
    return InputFormat::sysrof;
}

int run_kestrix(const std::vector<std::string>& args, OutStream& console) {
    console.write(messages::banner);

    CommandLine line;
    if (!parse_command_line(line, args, console)) return exit_failure;
    if (line.input_name.empty()) {
        console.write_japanese(messages::no_input_name, messages::no_input_name_utf8);
        return exit_failure;
    }

    FileNames names = derive_file_names(line);
    InputBuffer buffer;
    if (!load_input(names, buffer)) {
        console.write(names.input_name);
        console.write_japanese(messages::input_missing_suffix, messages::input_missing_suffix_utf8);
        return exit_failure;
    }

    RunState run;
    run.debug_level = line.debug_level;
    run.console = &console;
    ByteView input{buffer.bytes.get(), buffer.size};
    bool converted = false;
    switch (recognise_format(input)) {
        case InputFormat::elf:
            converted = convert_elf(run, names.line_file_name, names.symbol_file_name, input);
            break;
        case InputFormat::ieee695:
            converted = convert_ieee695(run, names.line_file_name, names.symbol_file_name, input);
            break;
        case InputFormat::sysrof:
            converted = convert_sysrof(run, names.line_file_name, names.symbol_file_name, input);
            break;
    }
    if (!converted) {
        console.write_japanese(messages::unexpected_content, messages::unexpected_content_utf8);
        return exit_failure;
    }
    console.format("complete symbols=%lu lines=%lu\n", static_cast<unsigned long>(run.symbol_count),
                   static_cast<unsigned long>(run.line_count));
    return exit_success;
}

}  // namespace kestrix
