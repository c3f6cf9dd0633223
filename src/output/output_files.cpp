#include "output/output_files.h"

#include <algorithm>

namespace kestrix {

bool open_output_files(OutputFiles& files, const std::string& line_file_name, const std::string& symbol_file_name,
                       bool with_header) {
    if (!open_text_file(files.line_file, line_file_name)) return false;
    if (with_header) files.line_file.write(header_line);
    if (!open_text_file(files.symbol_file, symbol_file_name)) {
        files.line_file.close();
        return false;
    }
    if (with_header) files.symbol_file.write(header_line);
    return true;
}

void close_output_files(OutputFiles& files) {
    files.line_file.close();
    files.symbol_file.close();
}

namespace {

// A line record: `lead`, the address as eight upper-case hexadecimal digits,
// a blank, the line number right-aligned in at least five columns ("% 5lu")
// and the line end. Line records come by the million: each is rendered into
// a small buffer and written in one piece.
void write_record(OutStream& out, std::string_view lead, std::uint32_t address, std::uint32_t line) {
    static const char hex[] = "0123456789ABCDEF";
    char record[32];  // lead (at most 3) + 8 + 1 + at most 10 + 1
    char* p = std::copy(lead.begin(), lead.end(), record);
    for (int shift = 28; shift >= 0; shift -= 4) *p++ = hex[(address >> shift) & 0xF];
    *p++ = ' ';
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + line % 10);
        line /= 10;
    } while (line != 0);
    for (int blank = count; blank < 5; ++blank) *p++ = ' ';
    while (count > 0) *p++ = digits[--count];
    *p++ = '\n';
    out.write(std::string_view(record, static_cast<std::size_t>(p - record)));
}

}  // namespace

void write_sysrof_file_line(OutStream& out, std::string_view file_name) {
    out.write("****  ");
    out.write(file_name);
    out.put('\n');
}

void write_sysrof_line_record(OutStream& out, std::uint32_t address, std::uint32_t line) {
    write_record(out, "0x", address, line);
}

void write_file_line(OutStream& out, std::string_view file_name) {
    out.write("+****  ");
    out.write(file_name);
    out.put('\n');
}

void write_line_record(OutStream& out, std::uint32_t address, std::uint32_t line) {
    write_record(out, "+0x", address, line);
}

void write_symbol_line_start(OutStream& out, std::uint32_t address, std::string_view name, std::string_view tag) {
    std::string text("0x");
    append_hex(text, address, 8);
    text.push_back(' ');
    text += name;
    if (name.size() < 65) text.append(65 - name.size(), ' ');
    text.push_back(' ');
    text += tag;
    out.write(text);
}

}  // namespace kestrix
