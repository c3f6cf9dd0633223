// The command line and the names derived from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/out_stream.h"

namespace kestrix {

// Names are held to this many characters (a 1024-byte buffer with its
// terminator).
constexpr std::size_t max_name_length = 1023;

struct CommandLine {
    std::string input_name;   // as typed
    std::string output_base;  // "-o" argument, empty when none
    std::uint16_t debug_level = 0;
    // "-g": ELF input is read as the DWARF standard defines it (the
    // modules of today's GCC and Clang) rather than in the compiler
    // maker's DWARF 2 dialect. The other formats ignore it.
    bool standard_dwarf = false;
};

// Fills `line` from the arguments (argument 0 is the program path) and
// echoes "usage: <program> <args...>\n" on the console. Returns false, after
// printing the too-long message instead of the echo, when the echo reaches
// 1023 characters.
bool parse_command_line(CommandLine& line, const std::vector<std::string>& args, OutStream& console);

// "--help" and "--version", in any letter case: the program shows its usage
// or its version instead of converting anything.
enum class InfoRequest { none, help, version };

// The first of the two among the arguments after the program path; none
// when neither is there (every other argument keeps its meaning).
InfoRequest find_info_request(const std::vector<std::string>& args);

// Offset of the dot that begins the name's extension, or the name's length
// when it has none. The directory steps "..\" and ".\" (also with "/",
// which separates directories wherever the backslash does) are passed over;
// a dot in a directory name counts.
std::size_t find_extension_dot(std::string_view name);

struct FileNames {
    std::string input_name;            // with ".DBG" when the name had no extension
    std::string alternate_input_name;  // with ".X30", tried second when there was no extension
    bool had_extension = false;
    std::string line_file_name;    // output base with "LIN"
    std::string symbol_file_name;  // output base with "SYM"
};

// Derives the input names and output names from the command line.
FileNames derive_file_names(const CommandLine& line);

}  // namespace kestrix
