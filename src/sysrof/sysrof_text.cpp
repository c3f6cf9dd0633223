#include "sysrof/sysrof_text.h"

namespace kestrix::sysrof {

namespace {

unsigned decimal_digit_count(std::uint64_t value) {
    unsigned count = 1;
    while (value >= 10000) {
        value /= 10000;
        count += 4;
    }
    if (value >= 1000) return count + 3;
    if (value >= 100) return count + 2;
    if (value >= 10) return count + 1;
    return count;
}

// Writes the digits of `value` so that they end at `end`, two at a time from
// the last.
void put_digits_before(char* end, std::uint64_t value) {
    while (value >= 100) {
        end -= 2;
        std::memcpy(end, &decimal_pairs[2 * (value % 100)], 2);
        value /= 100;
    }
    if (value >= 10) {
        std::memcpy(end - 2, &decimal_pairs[2 * value], 2);
    } else {
        end[-1] = static_cast<char>('0' + value);
    }
}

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

char* put_decimal(char* p, std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *p++ = '-';
        magnitude = 0 - magnitude;
    }
    p += decimal_digit_count(magnitude);
    put_digits_before(p, magnitude);
    return p;
}

char* put_wide_line_number(char* p, std::uint32_t line) {
    const unsigned digits = decimal_digit_count(line);
    const unsigned columns = digits < 5 ? 5 : digits;
    std::fill(p, p + (columns - digits), ' ');
    p += columns;
    put_digits_before(p, line);
    return p;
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
