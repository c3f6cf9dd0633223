#include "output/output_files.h"

#include <algorithm>
#include <array>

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

bool close_output_files(OutputFiles& files) {
    const bool line_file_whole = files.line_file.close();
    const bool symbol_file_whole = files.symbol_file.close();
    return line_file_whole && symbol_file_whole;
}

namespace {

// The two characters of every byte in upper-case hexadecimal ("00" to "FF")
// and of every number below 100 in decimal ("00" to "99").
constexpr std::array<char, 512> hex_pairs = [] {
    std::array<char, 512> pairs{};
    const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 256; ++i) {
        pairs[2 * i] = digits[i >> 4];
        pairs[2 * i + 1] = digits[i & 0xF];
    }
    return pairs;
}();
constexpr std::array<char, 200> decimal_pairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Eight hexadecimal digits, two per byte.
char* put_address(char* p, std::uint32_t address) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        const std::size_t byte = (address >> shift) & 0xFF;
        *p++ = hex_pairs[2 * byte];
        *p++ = hex_pairs[2 * byte + 1];
    }
    return p;
}

// "% 5lu": the number right-aligned in at least five columns.
char* put_line_number(char* p, std::uint32_t line) {
    char digits[10];
    char* first = digits + sizeof digits;
    while (line >= 100) {
        const std::size_t pair = line % 100;
        line /= 100;
        *--first = decimal_pairs[2 * pair + 1];
        *--first = decimal_pairs[2 * pair];
    }
    if (line >= 10) {
        *--first = decimal_pairs[2 * line + 1];
        *--first = decimal_pairs[2 * line];
    } else {
        *--first = static_cast<char>('0' + line);
    }
    const std::size_t count = static_cast<std::size_t>(digits + sizeof digits - first);
    for (std::size_t blank = count; blank < 5; ++blank) *p++ = ' ';
    return std::copy(first, digits + sizeof digits, p);
}

// A line record: `lead`, the address as eight upper-case hexadecimal digits,
// a blank, the line number right-aligned in at least five columns and the
// line end. Line records come by the million: each is rendered a digit pair
// at a time.
char* put_record(char* p, std::string_view lead, std::uint32_t address, std::uint32_t line) {
    for (char c : lead) *p++ = c;  // two or three characters: no call to copy them
    p = put_address(p, address);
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
