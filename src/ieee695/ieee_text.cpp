#include "ieee695/ieee_text.h"

#include <bit>

namespace kestrix::ieee695 {

namespace {

// The digits are counted first and then written from the last one back,
// straight into place.
char* put_digits(char* p, std::uint32_t value, const char* digits) {
    const int bits = 32 - std::countl_zero(value | 1u);
    char* end = p + (bits + 3) / 4;
    char* at = end;
    do {
        *--at = digits[value & 0xF];
        value >>= 4;
    } while (at != p);
    return end;
}

}  // namespace

char* put_hex(char* p, std::uint32_t value) { return put_digits(p, value, "0123456789ABCDEF"); }

char* put_lower_hex(char* p, std::uint32_t value) { return put_digits(p, value, "0123456789abcdef"); }

char* put_decimal(char* p, std::int64_t value) {
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (value < 0) *p++ = '-';
    // 10^19 is the largest power of ten below 2^64: a magnitude at or above
    // it has 20 digits.
    std::size_t count = 1;
    for (std::uint64_t power = 10; count < 20 && magnitude >= power; power *= 10) ++count;
    char* end = p + count;
    char* at = end;
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (at != p);
    return end;
}

}  // namespace kestrix::ieee695
