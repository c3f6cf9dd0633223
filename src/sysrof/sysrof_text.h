// The lines of the SYSROF output files, rendered straight into the pending
// text of an output stream. A module has millions of line records and
// hundreds of thousands of symbol lines: each is rendered with digit-pair
// tables and fixed-size copies into room made once per record, without a
// temporary string or a call per field.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "driver/out_stream.h"
#include "output/char_digits.h"

namespace kestrix::sysrof {

// Room for at most `most` more bytes at the end of the stream's pending
// text, to render into; end_text keeps what was rendered up to `end` (a
// pointer into that room) and hands a full buffer to the file. Nothing else
// may write to the stream in between.
char* text_room(OutStream& out, std::size_t most);
void end_text(OutStream& out, const char* end);

// A line record: "0x", the address in eight hexadecimal digits, a blank,
// the line number right-aligned in five columns, "\n".
inline constexpr std::size_t line_record_size_max = 2 + 8 + 1 + 10 + 1;
inline char* put_line_record(char* p, std::uint32_t address, std::uint32_t line) {
    p[0] = '0';
    p[1] = 'x';
    p = put_hex8(p + 2, address);
    *p++ = ' ';
    p = put_line_number(p, line);
    *p++ = '\n';
    return p;
}

// A symbol line up to its tag: "0x", the address in eight hexadecimal
// digits, a blank, the name padded with blanks to 65 columns (never cut), a
// blank and the tag.
inline constexpr std::size_t symbol_name_columns = 65;
inline std::size_t symbol_line_start_size_max(std::string_view name, std::string_view tag) {
    return 2 + 8 + 1 + std::max(name.size(), symbol_name_columns) + 1 + tag.size();
}
char* put_symbol_line_start(char* p, std::uint32_t address, std::string_view name, std::string_view tag);

}  // namespace kestrix::sysrof
