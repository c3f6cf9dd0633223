/*
 * Checks read_uleb128 and read_sleb128, which read one LEB128 number from a ByteCursor into 32
 * bits. Groups past bit 31 are still consumed but add nothing, and a number cut off by the end
 * fails the cursor after passing the bytes that were there.
 */
#include "elf/dwarf/leb128.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrix::elf {
namespace {

struct LebCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint32_t value;   // as read, in 32 bits (not checked when the read fails)
    std::size_t consumed;
    bool fails;
};

ByteCursor over(const std::vector<std::uint8_t>& bytes) { return cursor_over(ByteView{bytes.data(), bytes.size()}); }

// Each group adds its low 7 bits at a shift 7 larger, so 0x80 0x01 is 0 + (1 << 7) = 128. A fifth
// group can add only its low 4 bits, and 0x70 has none of them set, so the result is 0.
TEST(ReadUleb128, Cases) {
    const LebCase cases[] = {
        {"one byte", {0x7f, 0xAA}, 127, 1, false},
        {"two bytes", {0x80, 0x01}, 128, 2, false},
        {"largest 32-bit", {0xff, 0xff, 0xff, 0xff, 0x0f}, 0xFFFFFFFF, 5, false},
        {"fifth group above 32 bits dropped", {0x80, 0x80, 0x80, 0x80, 0x70}, 0, 5, false},
        {"sixth group read and dropped", {0x81, 0x80, 0x80, 0x80, 0x80, 0x01}, 1, 6, false},
        {"cut off by the end", {0x80, 0x80}, 0, 2, true},
        {"nothing left", {}, 0, 0, true},
    };
    for (const LebCase& c : cases) {
        ByteCursor cursor = over(c.bytes);
        const std::uint32_t value = read_uleb128(cursor);
        if (!c.fails) {
            EXPECT_EQ(value, c.value) << c.what;
        }
        EXPECT_EQ(cursor.position(), c.consumed) << c.what;
        EXPECT_EQ(cursor.failed(), c.fails) << c.what;
    }
}

// A last group with bit 6 set extends the sign: 0x40 is 64 - 128 = -64, and 0x80 0x7f is 0x3F80 -
// 0x4000 = -128.
TEST(ReadSleb128, Cases) {
    const LebCase cases[] = {
        {"0x40 is -64", {0x40}, static_cast<std::uint32_t>(-64), 1, false},
        {"0x3f is 63", {0x3f}, 63, 1, false},
        {"0x7e is -2", {0x7e}, 0xFFFFFFFE, 1, false},
        {"two bytes negative", {0x80, 0x7f}, static_cast<std::uint32_t>(-128), 2, false},
        {"two bytes positive", {0xff, 0x00}, 127, 2, false},
        // The shift has passed 32: no sign extension, bit 31 comes from the
        // fifth group.
        {"five groups", {0x80, 0x80, 0x80, 0x80, 0x78}, 0x80000000, 5, false},
        {"cut off by the end", {0xff}, 0, 1, true},
    };
    for (const LebCase& c : cases) {
        ByteCursor cursor = over(c.bytes);
        const auto value = static_cast<std::uint32_t>(read_sleb128(cursor));
        if (!c.fails) {
            EXPECT_EQ(value, c.value) << c.what;
        }
        EXPECT_EQ(cursor.position(), c.consumed) << c.what;
        EXPECT_EQ(cursor.failed(), c.fails) << c.what;
    }
}

TEST(ReadUleb128, LongRunOfGroupsKeepsTheLowBits) {
    // Far more groups than any shift width: the value stays that of the first
    // five groups.
    std::vector<std::uint8_t> bytes(1000, 0x80);
    bytes[0] = 0x85;
    bytes.push_back(0x7f);
    ByteCursor cursor = over(bytes);
    // The run ends at the 0x7f after 1000 groups; only the first group, 0x85, leaves bits in the
    // value.
    EXPECT_EQ(read_uleb128(cursor), 5u);
    EXPECT_EQ(cursor.position(), bytes.size());
    EXPECT_FALSE(cursor.failed());
}

}  // namespace
}  // namespace kestrix::elf
