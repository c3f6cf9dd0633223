/*
 * Parses the converter's arguments and derives its file names. parse_command_line reads flags
 * without regard to case and builds an echo of the command line as it goes. It rejects the line
 * once the echo reaches max_name_length. derive_file_names then uses find_extension_dot to add
 * default input extensions and to build the LIN and SYM names.
 */
#include "driver/command_line.h"

#include "driver/messages.h"

namespace kestrix {

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string capped(std::string_view text) { return std::string(text.substr(0, max_name_length)); }

}  // namespace

bool parse_command_line(CommandLine& line, const std::vector<std::string>& args, OutStream& console) {
    // The reset keeps a reused CommandLine from holding anything of an earlier parse.
    line = CommandLine{};
    bool output_name_follows = false;
    std::string echo = "usage: ";
    if (!args.empty()) echo += args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        echo += ' ';
        echo += arg;
        // The limit counts the whole echo, "usage: " and the program name included.
        if (echo.size() >= max_name_length) {
            console.write_japanese(messages::command_line_too_long, messages::command_line_too_long_utf8);
            return false;
        }
        if (equals_ignoring_case(arg, "-d")) {
            line.debug_level = 65535;
        } else if (equals_ignoring_case(arg, "-g")) {
            line.standard_dwarf = true;
        } else if (equals_ignoring_case(arg, "-o")) {
            output_name_follows = true;
        } else if (output_name_follows) {
            line.output_base = capped(arg);
            output_name_follows = false;
        } else {
            line.input_name = capped(arg);
        }
    }
    console.write(echo);
    console.put('\n');
    return true;
}

InfoRequest find_info_request(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        // The earliest of --help and --version wins. The scan starts after the program name.
        if (equals_ignoring_case(args[i], "--help")) return InfoRequest::help;
        if (equals_ignoring_case(args[i], "--version")) return InfoRequest::version;
    }
    return InfoRequest::none;
}

namespace {

// Both on every build: Windows takes both, elsewhere "/" is the file
// system's own and a backslash is kept a separator of the derived names.
bool is_path_separator(char c) { return c == '\\' || c == '/'; }

bool separator_at(std::string_view name, std::size_t i) { return i < name.size() && is_path_separator(name[i]); }

}  // namespace

std::size_t find_extension_dot(std::string_view name) {
    std::size_t i = 0;
    while (i < name.size()) {
        if (name[i] == '.') {
            // "./" and "../" steps are skipped so that their dots are not read as extensions. For
            // "../a/b.c" the result is 6. The first other dot counts, even inside a directory
            // name.
            if (separator_at(name, i + 1)) {  // a current-directory step
                i += 2;
                continue;
            }
            if (i + 1 < name.size() && name[i + 1] == '.' && separator_at(name, i + 2)) {  // a parent step
                i += 3;
                continue;
            }
            return i;
        }
        ++i;
    }
    return name.size();
}

FileNames derive_file_names(const CommandLine& line) {
    FileNames names;
    std::string base = line.output_base.empty() ? line.input_name : line.output_base;
    names.input_name = line.input_name;
    names.alternate_input_name = line.input_name;
    names.had_extension = find_extension_dot(line.input_name) < line.input_name.size();
    if (!names.had_extension) {
        // Only an input name with no extension gets the defaults, with .X30 as the alternate.
        names.input_name += ".DBG";
        names.alternate_input_name += ".X30";
    }
    std::size_t dot = find_extension_dot(base);
    // The stem keeps the dot. Base "prog.abs" gives "prog.LIN" and "prog.SYM", and base "prog"
    // gives the same names.
    std::string stem = dot < base.size() ? base.substr(0, dot + 1) : base + ".";
    names.line_file_name = stem + "LIN";
    names.symbol_file_name = stem + "SYM";
    return names;
}

}  // namespace kestrix
