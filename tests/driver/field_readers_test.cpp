/*
 * Checks ByteCursor and the field readers built on it against small byte vectors: each case wraps
 * a vector in a cursor with over(), reads from it, and compares the value, the position and the
 * failure state. The same rules recur throughout. A read that runs past the window end fails,
 * leaves the cursor at its end and yields zero. Failure stays set, and the first stop's position
 * and cause are kept. A byte order set on a cursor is inherited by its sub-cursors, while the
 * be-prefixed reads stay big-endian.
 */
#include "driver/field_readers.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrix {
namespace {

ByteCursor over(const std::vector<std::uint8_t>& bytes) { return cursor_over(ByteView{bytes.data(), bytes.size()}); }

// dest starts as 0xAAAAAAAA so that untouched bytes show. Size 2 stores 0x1234 in the low half and
// keeps the upper half. Size 0 still stores the byte 0x12 but does not advance. Sizes 3 and 5
// leave dest as it was but skip their bytes. Size 8 keeps only the low four of its bytes,
// 0x9ABCDEF0.
TEST(ReadBeField, SizesStoreOnlyTheirLowOrderBytes) {
    std::vector<std::uint8_t> bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11};
    struct Case {
        std::uint16_t size;
        std::uint32_t expected;
        std::size_t pos_after;
    } cases[] = {
        {2, 0xAAAA1234, 2},  // upper half kept
        {1, 0xAAAAAA12, 1},
        {0, 0xAAAAAA12, 0},  // one byte stored, no advance
        {4, 0x12345678, 4},
        {3, 0xAAAAAAAA, 3},  // untouched, still advances
        {5, 0xAAAAAAAA, 5},
        {8, 0x9ABCDEF0, 8},  // low four bytes of the eight
    };
    for (const Case& c : cases) {
        ByteCursor cursor = over(bytes);
        std::uint32_t dest = 0xAAAAAAAA;
        read_be_field(cursor, dest, c.size);
        EXPECT_EQ(dest, c.expected) << "size " << c.size;
        EXPECT_EQ(cursor.position(), c.pos_after) << "size " << c.size;
        EXPECT_FALSE(cursor.failed());
    }
}

// Four bytes are asked for and only three remain, so dest keeps 7 and the cursor stops at the end
// instead of where the field began.
TEST(ReadBeField, FieldPastTheEndFailsAndStaysFailed) {
    std::vector<std::uint8_t> bytes{0x12, 0x34, 0x56};
    ByteCursor cursor = over(bytes);
    std::uint32_t dest = 7;
    read_be_field(cursor, dest, 4);
    EXPECT_TRUE(cursor.failed());
    EXPECT_EQ(dest, 7u);
    EXPECT_EQ(cursor.position(), bytes.size());
    EXPECT_EQ(cursor.u8(), 0);  // sticky: later reads yield zero
    EXPECT_TRUE(cursor.failed());
}

// The count says 3, but the zero at index 2 ends the name at "a" and leaves the cursor on that
// zero. A count of 5 with only two bytes left keeps "ab" and fails.
TEST(ReadCountedName, StopsAtZeroByteAndAtTheEnd) {
    std::vector<std::uint8_t> bytes{3, 'a', 0, 'c', 'x'};
    ByteCursor cursor = over(bytes);
    std::string name;
    read_counted_name(cursor, name);
    EXPECT_EQ(name, "a");
    EXPECT_EQ(cursor.position(), 2u);  // at the zero byte
    EXPECT_FALSE(cursor.failed());

    std::vector<std::uint8_t> short_name{5, 'a', 'b'};
    ByteCursor cut = over(short_name);
    read_counted_name(cut, name);
    EXPECT_EQ(name, "ab");
    EXPECT_TRUE(cut.failed());
}

// The length of the type name comes back when the name is followed by nothing, a blank, a tab or a
// byte of 0x80 or more. A following letter, as in "integer", or a text shorter than the name gives
// no match.
TEST(MatchTypeName, WholeWordIgnoringCase) {
    EXPECT_EQ(match_type_name("int", "int"), 3u);
    EXPECT_EQ(match_type_name("INT", "int"), 3u);
    EXPECT_EQ(match_type_name("int rest", "int"), 3u);
    EXPECT_EQ(match_type_name("int\tx", "int"), 3u);
    EXPECT_EQ(match_type_name("int\x81x", "int"), 3u);  // a byte of 0x80 or more ends the word
    EXPECT_FALSE(match_type_name("integer", "int"));
    EXPECT_FALSE(match_type_name("in", "int"));
}

// The comparison is case-sensitive, unlike match_type_name, and an empty prefix matches with
// length 0.
TEST(MatchPrefix, ExactAndEmpty) {
    EXPECT_EQ(match_prefix(".debug_info.x", ".debug_info"), 11u);
    EXPECT_FALSE(match_prefix(".debug_inf", ".debug_info"));
    EXPECT_FALSE(match_prefix(".DEBUG_INFO", ".debug_info"));
    EXPECT_EQ(match_prefix("abc", ""), 0u);
}

// sub(4) taken at position 2 covers bytes 2 to 6 and moves the parent to 6. sub(SIZE_MAX) taken
// from 6 is clamped to the parent's end, 10. The sub-cursor reads its four bytes as 0x01010101 and
// then fails.
TEST(ByteCursor, SubReaderEndsAtTheSmallerOfItsLengthAndItsParent) {
    std::vector<std::uint8_t> bytes(10, 1);
    ByteCursor cursor = over(bytes);
    cursor.skip(2);
    ByteCursor unit = cursor.sub(4);
    EXPECT_EQ(unit.position(), 2u);
    EXPECT_EQ(unit.end(), 6u);
    EXPECT_EQ(cursor.position(), 6u);
    ByteCursor huge = cursor.sub(SIZE_MAX);  // no overflow: clamped to the parent
    EXPECT_EQ(huge.end(), 10u);
    EXPECT_FALSE(huge.failed());
    EXPECT_EQ(unit.be32(), 0x01010101u);
    EXPECT_EQ(unit.u8(), 0);
    EXPECT_TRUE(unit.failed());
}

// The little-endian u16 of 12 34 is 0x3412. rest = sub(3) from position 2 covers 56 78 9A, which
// read little-endian as three bytes give 0x9A7856.
TEST(ByteCursor, NumbersInEitherByteOrderAndItIsInherited) {
    const std::vector<std::uint8_t> bytes{0x12, 0x34, 0x56, 0x78, 0x9A};
    ByteCursor big = over(bytes);
    EXPECT_EQ(big.u32(), 0x12345678u);
    ByteCursor little = over(bytes);
    little.set_byte_order(ByteOrder::little);
    EXPECT_EQ(little.u16(), 0x3412u);
    ByteCursor rest = little.sub(3);
    EXPECT_EQ(rest.byte_order(), ByteOrder::little);
    EXPECT_EQ(rest.number(3), 0x9A7856u);
    EXPECT_EQ(little.at(0).be16(), 0x1234u);  // be() stays big-endian
    EXPECT_EQ(rest.u8(), 0);                  // past the end, as in big-endian
    EXPECT_TRUE(rest.failed());
}

// Every width from 1 to 8 in both orders, against the bytes put together
// one by one; a ninth byte is too wide.
TEST(ByteCursor, NumbersOfEveryWidth) {
    // The expected values are built byte by byte. For size 2 these are 0x8102 big-endian and
    // 0x0281 little-endian. The high bytes 0x81, 0xF3, 0x95, 0xA7 and 0xB9 catch any sign
    // extension.
    const std::vector<std::uint8_t> bytes{0x81, 0x02, 0xF3, 0x04, 0x95, 0x06, 0xA7, 0x08, 0xB9};
    for (std::size_t size = 1; size <= 8; ++size) {
        std::uint64_t big = 0, little = 0;
        for (std::size_t i = 0; i < size; ++i) {
            big = (big << 8) | bytes[i];
            little |= std::uint64_t{bytes[i]} << (8 * i);
        }
        ByteCursor big_cursor = over(bytes);
        EXPECT_EQ(big_cursor.number(size), big) << size;
        EXPECT_EQ(big_cursor.position(), size);
        ByteCursor little_cursor = over(bytes);
        little_cursor.set_byte_order(ByteOrder::little);
        EXPECT_EQ(little_cursor.number(size), little) << size;
        EXPECT_EQ(over(bytes).be(size), big) << size;
    }
    ByteCursor too_wide = over(bytes);
    EXPECT_EQ(too_wide.number(9), 0u);
    EXPECT_TRUE(too_wide.failed());
}

// window(4, 8) puts the cursor at 4 with end 8. window(5, 12) moves the position to 5 but keeps
// the end at 8. A begin past the end fails with the stop at position 0.
TEST(ByteCursor, WindowOnlyNarrows) {
    std::vector<std::uint8_t> bytes(16, 1);
    ByteCursor cursor = over(bytes);
    ASSERT_TRUE(cursor.window(4, 8));
    EXPECT_EQ(cursor.position(), 4u);
    EXPECT_EQ(cursor.end(), 8u);
    // A wider end leaves the window as it is.
    ASSERT_TRUE(cursor.window(5, 12));
    EXPECT_EQ(cursor.end(), 8u);
    EXPECT_EQ(cursor.be16(), 0x0101u);
    EXPECT_EQ(cursor.be16(), 0u);  // bytes 7 and 8: the second lies outside
    EXPECT_TRUE(cursor.failed());
    // A begin past the window end is a stop.
    ByteCursor other = over(bytes);
    EXPECT_FALSE(other.window(9, 8));
    EXPECT_EQ(other.stop(), (CursorStop{0, StopCause::outside_window}));
}

// Each stop records where the failing read began. be32 at 3 has only two bytes left. c_string at 3
// finds "cd" with no zero. seek(6) from 1 lies past the five-byte end. be(9) is wider than 8.
// c_string from 0 reads "ab" and its zero without stopping.
TEST(ByteCursor, FirstStopIsKeptWithWhereAndWhy) {
    const std::vector<std::uint8_t> text{'a', 'b', 0, 'c', 'd'};
    struct Case {
        const char* what;
        std::size_t skip;
        void (*read)(ByteCursor&);
        std::string expected;
    } cases[] = {
        {"read past the end", 3, [](ByteCursor& c) { c.be32(); }, "stopped at 0x3: past the end"},
        {"text without zero", 3, [](ByteCursor& c) { c.c_string(); }, "stopped at 0x3: text without its zero byte"},
        {"seek outside", 1, [](ByteCursor& c) { c.seek(6); }, "stopped at 0x1: outside the window"},
        {"nine-byte number", 0, [](ByteCursor& c) { c.be(9); }, "stopped at 0x0: number wider than 8 bytes"},
        {"text then nothing", 0, [](ByteCursor& c) { c.c_string(); }, "not stopped"},
    };
    for (const Case& c : cases) {
        ByteCursor cursor = over(text);
        cursor.skip(c.skip);
        c.read(cursor);
        EXPECT_EQ(describe_stop(cursor.stop()), c.expected) << c.what;
        // Later failures do not replace the first stop.
        cursor.skip(100);
        cursor.u8();
        if (c.expected != "not stopped") {
            EXPECT_EQ(describe_stop(cursor.stop()), c.expected) << c.what;
        }
        EXPECT_EQ(cursor.failed(), true) << c.what;
        EXPECT_EQ(cursor.position(), cursor.end()) << c.what;
    }
}

}  // namespace
}  // namespace kestrix
