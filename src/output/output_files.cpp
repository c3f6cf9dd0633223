#include "output/output_files.h"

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

// "% 5lu": at least five columns, right-aligned.
void append_line_number(std::string& text, std::uint32_t line) {
    const std::size_t start = text.size();
    append_decimal(text, line);
    const std::size_t digits = text.size() - start;
    if (digits < 5) text.insert(start, 5 - digits, ' ');
}

// Line records come by the million: each is built in place at the end of
// the stream's pending text.
void write_record(OutStream& out, std::string_view lead, std::uint32_t address, std::uint32_t line) {
    std::string& text = out.text;
    text += lead;
    append_hex(text, address, 8);
    text.push_back(' ');
    append_line_number(text, line);
    text.push_back('\n');
    out.flush_when_full();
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
