#include "sysrof/sysrof_text.h"

namespace kestrix::sysrof {

namespace {

// The blanks that pad a symbol name, copied in one fixed-size piece.
constexpr std::array<char, symbol_name_columns> name_blanks = [] {
    std::array<char, symbol_name_columns> blanks{};
    blanks.fill(' ');
    return blanks;
}();

}  // namespace

char* text_room(OutStream& out, std::size_t most) {
    const std::size_t used = out.text.size();
    out.text.resize(used + most);
    return out.text.data() + used;
}

void end_text(OutStream& out, const char* end) {
    out.text.resize(static_cast<std::size_t>(end - out.text.data()));
    out.flush_when_full();
}

char* put_symbol_line_start(char* p, std::uint32_t address, std::string_view name, std::string_view tag) {
    p[0] = '0';
    p[1] = 'x';
    p = put_hex8(p + 2, address);
    *p++ = ' ';
    // The blanks go first and the name over them: a shorter name leaves
    // its padding in place.
    std::memcpy(p, name_blanks.data(), name_blanks.size());
    p = std::copy(name.begin(), name.end(), p);
    if (name.size() < symbol_name_columns) p += symbol_name_columns - name.size();
    *p++ = ' ';
    return std::copy(tag.begin(), tag.end(), p);
}

}  // namespace kestrix::sysrof
