// The two output files of a conversion and the texts of their line kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/out_stream.h"
#include "driver/run_state.h"

namespace kestrix {

// First line of both files in the ELF/IEEE-695 flavour.
inline constexpr char header_line[] = "/Vorna(ELForIEEE695)-Symbole-Converter\n";

struct OutputFiles {
    OutStream line_file;
    OutStream symbol_file;
    std::string line_file_name, symbol_file_name;  // as given to open_output_files
};

// Creates the line file and then the symbol file (text mode, replacing what
// was there), each headed with the header line when `with_header` is set.
// False when either cannot be created; a line file already created stays on
// disk, closed. The failure's detail ("cannot create <name>: <reason>")
// goes to run.failure_detail.
bool open_output_files(RunState& run, OutputFiles& files, const std::string& line_file_name,
                       const std::string& symbol_file_name, bool with_header);
// Closes both files. False when either could not be written whole: the
// conversion then fails like one whose file could not be created, with the
// detail "cannot write <name>: <reason>" of the first such file.
bool close_output_files(RunState& run, OutputFiles& files);

// SYSROF flavour: "****  %s\n" (its line records: sysrof/sysrof_text.h).
void write_sysrof_file_line(OutStream& out, std::string_view file_name);

// ELF/IEEE-695 flavour: "+****  %s\n" and "+0x%08lX % 5lu\n".
void write_file_line(OutStream& out, std::string_view file_name);
void write_line_record(OutStream& out, std::uint32_t address, std::uint32_t line);
// The same record put at `p`, for writers that gather many records before
// writing them; returns the position after it.
constexpr std::size_t max_line_record = 32;  // lead (at most 3) + 8 + 1 + at most 10 + 1
char* put_line_record(char* p, std::uint32_t address, std::uint32_t line);

}  // namespace kestrix
