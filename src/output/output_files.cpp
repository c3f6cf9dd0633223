#include "output/output_files.h"

#include <algorithm>
#include <array>

#include "driver/notices.h"
#include "output/char_digits.h"

namespace kestrix {

namespace {

bool fail_with_detail(RunState& run, const char* detail, const std::string& name, const OutStream& file) {
    run.failure_detail = format_text(detail, name.c_str(), system_reason(file.error).c_str());
    return false;
}

}  // namespace

bool open_output_files(RunState& run, OutputFiles& files, const std::string& line_file_name,
                       const std::string& symbol_file_name, bool with_header) {
    files.line_file_name = line_file_name;
    files.symbol_file_name = symbol_file_name;
    if (!open_text_file(files.line_file, line_file_name))
        return fail_with_detail(run, notices::cannot_create, line_file_name, files.line_file);
    if (with_header) files.line_file.write(header_line);
    if (!open_text_file(files.symbol_file, symbol_file_name)) {
        files.line_file.close();
        return fail_with_detail(run, notices::cannot_create, symbol_file_name, files.symbol_file);
    }
    if (with_header) files.symbol_file.write(header_line);
    return true;
}

bool close_output_files(RunState& run, OutputFiles& files) {
    const bool line_file_whole = files.line_file.close();
    const bool symbol_file_whole = files.symbol_file.close();
    if (!line_file_whole) return fail_with_detail(run, notices::cannot_write, files.line_file_name, files.line_file);
    if (!symbol_file_whole)
        return fail_with_detail(run, notices::cannot_write, files.symbol_file_name, files.symbol_file);
    return true;
}

namespace {

// A line record: `lead`, the address as eight upper-case hexadecimal digits,
// a blank, the line number right-aligned in at least five columns and the
// line end. Line records come by the million: each is rendered a digit pair
// at a time.
char* put_record(char* p, std::string_view lead, std::uint32_t address, std::uint32_t line) {
    for (char c : lead) *p++ = c;  // two or three characters: no call to copy them
    p = put_hex8(p, address);
    *p++ = ' ';
    p = put_line_number(p, line);
    *p++ = '\n';
    return p;
}

void write_record(OutStream& out, std::string_view lead, std::uint32_t address, std::uint32_t line) {
    char record[max_line_record];
    const char* end = put_record(record, lead, address, line);
    out.write(std::string_view(record, static_cast<std::size_t>(end - record)));
}

}  // namespace

void write_sysrof_file_line(OutStream& out, std::string_view file_name) {
    out.write("****  ");
    out.write(file_name);
    out.put('\n');
}

void write_file_line(OutStream& out, std::string_view file_name) {
    out.write("+****  ");
    out.write(file_name);
    out.put('\n');
}

void write_line_record(OutStream& out, std::uint32_t address, std::uint32_t line) {
    write_record(out, "+0x", address, line);
}

char* put_line_record(char* p, std::uint32_t address, std::uint32_t line) { return put_record(p, "+0x", address, line); }

}  // namespace kestrix
