/*
 * Checks that recognise_format picks the input format from the first bytes alone. The ELF magic
 * must be all four bytes, matched letter case and all. A first byte of 0xE0 gives IEEE-695, and
 * every other case here gives SYSROF.
 */
#include <gtest/gtest.h>

#include "driver/converters.h"

namespace kestrix {
namespace {

InputFormat format_of(const std::string& bytes) {
    // The size is passed explicitly, so zero bytes inside the string (as in "\xE0\x00\x01") still
    // count toward the view.
    return recognise_format(ByteView{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

TEST(FormatRecognition, FromTheFirstBytes) {
    EXPECT_EQ(format_of(std::string("\x7F" "ELF", 4)), InputFormat::elf);
    EXPECT_EQ(format_of(std::string("\x7F" "ELF\x01\x02garbage", 11)), InputFormat::elf);
    EXPECT_EQ(format_of(std::string("\x7F" "EL", 3)), InputFormat::sysrof);  // too short for the magic
    EXPECT_EQ(format_of(std::string("\x7F" "elf", 4)), InputFormat::sysrof);
    EXPECT_EQ(format_of(std::string("\xE0", 1)), InputFormat::ieee695);
    EXPECT_EQ(format_of(std::string("\xE0\x00\x01", 3)), InputFormat::ieee695);
    EXPECT_EQ(format_of("text"), InputFormat::sysrof);
    EXPECT_EQ(format_of(std::string("\x84\x19", 2)), InputFormat::sysrof);
}

}  // namespace
}  // namespace kestrix
