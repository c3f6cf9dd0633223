// Command-line parsing and name derivation on arbitrary arguments (split at
// zero bytes). Files are neither opened nor created.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args{"kestrix"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    args.push_back(current);
    kestrix::OutStream console;
    kestrix::CommandLine line;
    if (kestrix::parse_command_line(line, args, console)) {
        kestrix::FileNames names = kestrix::derive_file_names(line);
        (void)kestrix::find_extension_dot(names.line_file_name);
    }
    return 0;
}
