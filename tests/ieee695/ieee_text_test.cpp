/*
 * Tests for the text writers, which put digits or text into a caller's buffer and return the end
 * pointer, and for TraceText, which chains such pieces into a string it is given. Hex output is
 * compared with what printf writes, and decimal output with fixed strings for values up to the
 * int64 limits.
 */
#include "ieee695/ieee_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

namespace kestrix::ieee695 {
namespace {

template <typename Put, typename Value>
std::string put(Put routine, Value value) {
    // 64 bytes are more than the longest output here, which is 20 characters for the int64
    // minimum.
    char buffer[64];
    // The routine writes no terminator; the returned end pointer alone gives the length.
    const char* end = routine(buffer, value);
    return std::string(buffer, static_cast<std::size_t>(end - buffer));
}

std::string printed(const char* format, std::uint32_t value) {
    char buffer[32];
    // snprintf is the reference, so the hex writers must match %X and %x digit for digit, with no
    // padding.
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

TEST(IeeeText, HexDigitsAsPrintfWritesThem) {
    const std::uint32_t cases[] = {0,          1,          9,          0xA,        0xF,       0x10,
                                   0xFF,       0x100,      0xABC,      0x1000,     0xFFFF,    0x10000,
                                   0x12345678, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    for (std::uint32_t value : cases) {
        EXPECT_EQ(put(put_hex, value), printed("%X", value)) << value;
        EXPECT_EQ(put(put_lower_hex, value), printed("%x", value)) << value;
    }
}

TEST(IeeeText, DecimalDigitsWithTheirSign) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {9, "9"},
        {10, "10"},
        {99, "99"},
        {100, "100"},
        {-1, "-1"},
        {-10, "-10"},
        {65536, "65536"},
        {std::numeric_limits<std::int32_t>::max(), "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
        {std::int64_t{999999999999999999}, "999999999999999999"},
        {std::int64_t{1000000000000000000}, "1000000000000000000"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(put(put_decimal, value), text) << value;
    // "-9223372036854775808" has 19 digits plus a sign, so this check ties max_decimal_chars to
    // 20.
    EXPECT_EQ(put(put_decimal, std::numeric_limits<std::int64_t>::min()).size(), max_decimal_chars);
}

TEST(IeeeText, TextsAreCopiedWhole) {
    EXPECT_EQ(put(put_text, std::string_view("")), "");
    EXPECT_EQ(put(put_text, std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(IeeeText, TraceTextJoinsItsPiecesInTheBufferItWasGiven) {
    std::string buffer = "left over";
    // Constructing the TraceText drops "left over"; the pieces are then built up in the buffer
    // itself.
    TraceText line(buffer);
    line.text("/NN[0x").hex(0x2AF).text("] size[").lower_hex(0x2AF).text("] n[").decimal(-12).text("]\n");
    EXPECT_EQ(line.view(), "/NN[0x2AF] size[2af] n[-12]\n");
    // The view and the buffer hold the same text, because the pieces were written straight into
    // that buffer.
    EXPECT_EQ(buffer, line.view());
    TraceText again(buffer);  // starts empty
    EXPECT_EQ(again.decimal(0).view(), "0");
}

}  // namespace
}  // namespace kestrix::ieee695
