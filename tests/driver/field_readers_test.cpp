#include "driver/field_readers.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrix {
namespace {

ByteCursor over(const std::vector<std::uint8_t>& bytes) { return cursor_over(ByteView{bytes.data(), bytes.size()}); }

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
        EXPECT_EQ(cursor.pos, c.pos_after) << "size " << c.size;
        EXPECT_FALSE(cursor.failed);
    }
}

TEST(ReadBeField, FieldPastTheEndFailsAndStaysFailed) {
    std::vector<std::uint8_t> bytes{0x12, 0x34, 0x56};
    ByteCursor cursor = over(bytes);
    std::uint32_t dest = 7;
    read_be_field(cursor, dest, 4);
    EXPECT_TRUE(cursor.failed);
    EXPECT_EQ(dest, 7u);
    EXPECT_EQ(cursor.pos, bytes.size());
    EXPECT_EQ(cursor.u8(), 0);  // sticky: later reads yield zero
    EXPECT_TRUE(cursor.failed);
}

TEST(ReadCountedName, StopsAtZeroByteAndAtTheEnd) {
    std::vector<std::uint8_t> bytes{3, 'a', 0, 'c', 'x'};
    ByteCursor cursor = over(bytes);
    std::string name;
    read_counted_name(cursor, name);
    EXPECT_EQ(name, "a");
    EXPECT_EQ(cursor.pos, 2u);  // at the zero byte
    EXPECT_FALSE(cursor.failed);

    std::vector<std::uint8_t> short_name{5, 'a', 'b'};
    ByteCursor cut = over(short_name);
    read_counted_name(cut, name);
    EXPECT_EQ(name, "ab");
    EXPECT_TRUE(cut.failed);
}

TEST(MatchTypeName, WholeWordIgnoringCase) {
    EXPECT_EQ(match_type_name("int", "int"), 3u);
    EXPECT_EQ(match_type_name("INT", "int"), 3u);
    EXPECT_EQ(match_type_name("int rest", "int"), 3u);
    EXPECT_EQ(match_type_name("int\tx", "int"), 3u);
    EXPECT_EQ(match_type_name("int\x81x", "int"), 3u);  // a byte of 0x80 or more ends the word
    EXPECT_FALSE(match_type_name("integer", "int"));
    EXPECT_FALSE(match_type_name("in", "int"));
}

TEST(MatchPrefix, ExactAndEmpty) {
    EXPECT_EQ(match_prefix(".debug_info.x", ".debug_info"), 11u);
    EXPECT_FALSE(match_prefix(".debug_inf", ".debug_info"));
    EXPECT_FALSE(match_prefix(".DEBUG_INFO", ".debug_info"));
    EXPECT_EQ(match_prefix("abc", ""), 0u);
}

TEST(ByteCursor, SubReaderEndsAtTheSmallerOfItsLengthAndItsParent) {
    std::vector<std::uint8_t> bytes(10, 1);
    ByteCursor cursor = over(bytes);
    cursor.skip(2);
    ByteCursor unit = cursor.sub(4);
    EXPECT_EQ(unit.pos, 2u);
    EXPECT_EQ(unit.end, 6u);
    EXPECT_EQ(cursor.pos, 6u);
    ByteCursor huge = cursor.sub(SIZE_MAX);  // no overflow: clamped to the parent
    EXPECT_EQ(huge.end, 10u);
    EXPECT_FALSE(huge.failed);
    EXPECT_EQ(unit.be32(), 0x01010101u);
    EXPECT_EQ(unit.u8(), 0);
    EXPECT_TRUE(unit.failed);
}

}  // namespace
}  // namespace kestrix
