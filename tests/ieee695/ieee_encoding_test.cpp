/*
 * Tests for the low-level IEEE-695 readers: codes, numbers, names, and the name view that must
 * match the copying name reader. Each test builds a cursor over a small byte vector, reads once,
 * and then checks the value, the cursor position and the failure flag. Values outside the known
 * set read as 0 and are not failures, while input that runs out sets the failure flag. After a
 * failure, later reads on the same cursor return 0.
 */
#include "ieee695/ieee_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrix::ieee695 {
namespace {

// The cursor reads the vector's storage in place, so the vector must outlive every read through
// the cursor.
ByteCursor over(const std::vector<std::uint8_t>& bytes) { return cursor_over(ByteView{bytes.data(), bytes.size()}); }

// Known one-byte codes come back as their own value, and unknown ones read as 0 but still take
// their byte. E2, F1 and F8 take a second byte and combine into one code, so E2 D7 reads as
// 0xE2D7. An unknown pair reads as 0 and still takes both bytes.
TEST(IeeeCode, OneAndTwoByteCodes) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint32_t code;
        std::size_t taken;
    } cases[] = {
        {{0x05}, 0x05, 1},       {{0x80}, 0x80, 1},       {{0x84}, 0x84, 1},       {{0x85}, 0, 1},
        {{0xA2}, 0xA2, 1},       {{0xC0}, 0, 1},          {{0xDE}, 0xDE, 1},       {{0xE0}, 0xE0, 1},
        {{0xEC}, 0xEC, 1},       {{0xF0}, 0xF0, 1},       {{0xF2}, 0xF2, 1},       {{0xF3}, 0, 1},
        {{0xF9}, 0xF9, 1},       {{0xFC}, 0, 1},          {{0xE2, 0xD7}, 0xE2D7, 2}, {{0xE2, 0xCE}, 0xE2CE, 2},
        {{0xE2, 0xC0}, 0, 2},    {{0xF1, 0xCE}, 0xF1CE, 2}, {{0xF1, 0x01}, 0, 2},  {{0xF8, 0x05}, 0xF805, 2},
        {{0xF8, 0x4F}, 0xF84F, 2}, {{0xF8, 0x07}, 0, 2},
    };
    for (const Case& c : cases) {
        ByteCursor cursor = over(c.bytes);
        // The first byte in the message tells which case failed.
        EXPECT_EQ(read_ieee_code(cursor), c.code) << std::hex << int(c.bytes[0]);
        EXPECT_EQ(cursor.position(), c.taken) << std::hex << int(c.bytes[0]);
        EXPECT_FALSE(cursor.failed());
    }
}

// The F8 prefix needs a second byte, and the input ends before it.
TEST(IeeeCode, PrefixWithoutItsSecondByteFails) {
    std::vector<std::uint8_t> bytes{0xF8};
    ByteCursor cursor = over(bytes);
    EXPECT_EQ(read_ieee_code(cursor), 0u);
    EXPECT_TRUE(cursor.failed());
}

// 0x80 to 0x84 give a count of big-endian value bytes, so 82 01 00 is 256 after three bytes and 84
// 00 00 01 00 is 256 after five. A byte below 0x80 is its own value, and 0x80 alone is zero.
TEST(IeeeNumber, EncodingsUpToFourBytes) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint32_t value;
        std::size_t taken;
    } cases[] = {
        {{0x84, 0x00, 0x00, 0x01, 0x00}, 256, 5},
        {{0x82, 0x01, 0x00}, 256, 3},
        {{0x83, 0x01, 0x02, 0x03}, 0x010203, 4},
        {{0x84, 0xFF, 0xFF, 0xFF, 0xFE}, 0xFFFFFFFE, 5},
        {{0x81, 0xFF}, 255, 2},
        {{0x80}, 0, 1},
        {{0x7F}, 127, 1},
        // Five-byte numbers are not decoded: the prefix reads as 0 and its
        // value bytes are left for the next reads.
        {{0x85, 0x01, 0x02, 0x03, 0x04, 0x05}, 0, 1},
        // Codes that are no number read as 0 and take nothing more.
        {{0xF9, 0x05}, 0, 1},
        {{0xE2, 0xCE, 0x05}, 0, 2},
        // A long name where a number stands is passed over whole.
        {{0xDE, 0x03, 'a', 'b', 'c', 0x09}, 0, 5},
        {{0xDF, 0x00, 0x02, 'a', 'b', 0x09}, 0, 5},
    };
    for (const Case& c : cases) {
        ByteCursor cursor = over(c.bytes);
        EXPECT_EQ(read_ieee_number(cursor), c.value) << std::hex << int(c.bytes[0]);
        EXPECT_EQ(cursor.position(), c.taken) << std::hex << int(c.bytes[0]);
        EXPECT_FALSE(cursor.failed());
    }
}

// 0x84 promises four value bytes, but only two follow.
TEST(IeeeNumber, NumberCutShortFails) {
    std::vector<std::uint8_t> bytes{0x84, 0x00, 0x01};
    ByteCursor cursor = over(bytes);
    EXPECT_EQ(read_ieee_number(cursor), 0u);
    EXPECT_TRUE(cursor.failed());
}

// Every width cut short, at the end of the input and at the end of a
// narrowed window, and a cursor that failed before: 0, failed, and the
// stop where the value bytes begin (after the code), as a stop anywhere
// in the value bytes would be.
TEST(IeeeNumber, CutShortAtEveryWidthAndAfterAFailure) {
    // The width is the code less 0x80, so 0x83 needs three bytes. Because present only runs up to
    // width - 1, every read here is short.
    for (std::uint8_t code = 0x81; code <= 0x84; ++code) {
        const std::size_t width = code - 0x80u;
        for (std::size_t present = 0; present < width; ++present) {
            std::vector<std::uint8_t> bytes{code};
            for (std::size_t i = 0; i < present; ++i) bytes.push_back(0x11);
            ByteCursor cursor = over(bytes);
            EXPECT_EQ(read_ieee_number(cursor), 0u) << int(code) << " " << present;
            EXPECT_TRUE(cursor.failed());
            // The stop is recorded just after the code byte, at offset 1, whatever number of value
            // bytes was present.
            EXPECT_EQ(cursor.stop().offset, 1u) << int(code) << " " << present;
            // Three more bytes make the buffer long enough, but the window still ends at 1 +
            // present. The read must therefore honour the window's end and not the buffer's end.
            bytes.push_back(0x22);
            bytes.push_back(0x33);
            bytes.push_back(0x44);
            ByteCursor narrowed = over(bytes);
            ASSERT_TRUE(narrowed.window(0, 1 + present));
            EXPECT_EQ(read_ieee_number(narrowed), 0u);
            EXPECT_TRUE(narrowed.failed());
        }
    }
    // Both bytes are valid one-byte numbers, but the cursor has already failed.
    std::vector<std::uint8_t> bytes{0x05, 0x06};
    ByteCursor cursor = over(bytes);
    cursor.fail();
    EXPECT_EQ(read_ieee_number(cursor), 0u);
    // A failed cursor neither moves nor records a new stop.
    EXPECT_EQ(cursor.stop().offset, 0u);
}

TEST(IeeeName, ShortAndLongNames) {
    // A leading byte below 0x80 is the length, so 0x05 gives five characters and leaves the cursor
    // at 6, on the 0x09.
    std::vector<std::uint8_t> short_name{0x05, 'm', 'a', 'i', 'n', '1', 0x09};
    ByteCursor cursor = over(short_name);
    std::string name;
    read_ieee_name(cursor, name);
    EXPECT_EQ(name, "main1");
    EXPECT_EQ(cursor.position(), 6u);

    // After DE, one byte holds the length: 2 + 5 puts the cursor at 7.
    std::vector<std::uint8_t> de{0xDE, 0x05, 'a', 'b', 'c', 'd', 'e', 0x09};
    cursor = over(de);
    read_ieee_name(cursor, name);
    EXPECT_EQ(name, "abcde");
    EXPECT_EQ(cursor.position(), 7u);
}

TEST(IeeeName, KeepsAtMost1023CharactersAndMovesPastTheWholeName) {
    // After DF, two big-endian bytes give 0x0401 = 1025 characters, so the cursor ends at 3 + 1025
    // = 1028. The trailing F9 keeps the end of the input from falling right after the name.
    std::vector<std::uint8_t> bytes{0xDF, 0x04, 0x01};
    for (int i = 0; i < 1025; ++i) bytes.push_back(static_cast<std::uint8_t>('a' + i % 26));
    bytes.push_back(0xF9);
    ByteCursor cursor = over(bytes);
    std::string name;
    read_ieee_name(cursor, name);
    EXPECT_EQ(name.size(), 1023u);
    EXPECT_EQ(name.substr(0, 3), "abc");
    EXPECT_EQ(cursor.position(), 1028u);
    EXPECT_FALSE(cursor.failed());
}

TEST(IeeeName, StopsCopyingAtAZeroByte) {
    // The length 4 covers a, b, 0 and d. Copying stops at the zero, but the cursor still passes
    // all four bytes and lands at 5. The old contents of the string are replaced.
    std::vector<std::uint8_t> bytes{0x04, 'a', 'b', 0x00, 'd', 0x09};
    ByteCursor cursor = over(bytes);
    std::string name = "old";
    read_ieee_name(cursor, name);
    EXPECT_EQ(name, "ab");
    EXPECT_EQ(cursor.position(), 5u);
}

TEST(IeeeName, OmittedNumbersAndOtherCodesGiveAnEmptyName) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::size_t taken;
    } cases[] = {
        {{0x80, 0x09}, 1},
        // A number where a name stands is passed over.
        {{0x82, 0x41, 0x42, 0x09}, 3},
        {{0xF9, 0x09}, 1},
    };
    for (const Case& c : cases) {
        ByteCursor cursor = over(c.bytes);
        std::string name = "old";
        read_ieee_name(cursor, name);
        EXPECT_EQ(name, "");
        EXPECT_EQ(cursor.position(), c.taken);
    }
}

// The view reads exactly what the copying reader reads, and lies in the
// input.
TEST(IeeeName, ViewIsTheNameInPlace) {
    std::vector<std::uint8_t> long_name{0xDF, 0x04, 0x01};
    for (int i = 0; i < 1025; ++i) long_name.push_back('x');
    // The cases include names cut short, a zero length, a DF length with no bytes after it, and a
    // name over the 1023-character limit. In every case the two readers must agree on the name,
    // the position and the failure.
    const std::vector<std::uint8_t> cases[] = {
        {0x05, 'm', 'a', 'i', 'n', '1', 0x09},
        {0xDE, 0x05, 'a', 'b', 'c', 'd', 'e'},
        {0x04, 'a', 'b', 0x00, 'd', 0x09},
        {0x00, 0x09},
        {0x80, 0x09},
        {0x82, 0x41, 0x42, 0x09},
        {0xF9, 0x09},
        {0x05, 'a', 'b'},
        {0xDF, 0x00},
        long_name,
    };
    for (const std::vector<std::uint8_t>& bytes : cases) {
        ByteCursor copying = over(bytes);
        std::string copy = "old";
        read_ieee_name(copying, copy);
        ByteCursor viewing = over(bytes);
        const std::string_view view = read_ieee_name_view(viewing);
        EXPECT_EQ(view, copy) << std::hex << int(bytes[0]);
        EXPECT_EQ(viewing.position(), copying.position()) << std::hex << int(bytes[0]);
        EXPECT_EQ(viewing.failed(), copying.failed()) << std::hex << int(bytes[0]);
        // An empty view may point anywhere, so only a non-empty view is checked to lie inside the
        // input bytes.
        if (!view.empty()) {
            EXPECT_GE(reinterpret_cast<const std::uint8_t*>(view.data()), bytes.data());
            EXPECT_LE(reinterpret_cast<const std::uint8_t*>(view.data() + view.size()), bytes.data() + bytes.size());
        }
    }
}

TEST(IeeeName, NameRunningPastTheEndFails) {
    // The length 5 promises more bytes than the two that follow.
    std::vector<std::uint8_t> bytes{0x05, 'a', 'b'};
    ByteCursor cursor = over(bytes);
    std::string name;
    read_ieee_name(cursor, name);
    EXPECT_TRUE(cursor.failed());
    EXPECT_EQ(read_ieee_code(cursor), 0u);  // the walk reading on meets no code
}

}  // namespace
}  // namespace kestrix::ieee695
