/*
 * Checks the text that the four namers give for attribute, form, tag and base-type encoding codes.
 * Each text is the known name, or a question-mark placeholder for a code without one, then the
 * code in upper-case hex in parentheses, then blanks.
 */
#include "elf/dwarf/dwarf_names.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kestrix::elf {
namespace {

// The label only names the table in a failure message; namer(code) must equal expected exactly,
// blanks included.
struct NameCase {
    const char* table;
    std::function<std::string(std::uint32_t)> namer;
    std::uint32_t code;
    std::string expected;
};

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The blanks pad the name part, not the whole text, to a width per table: 27 for attributes
// (DW_AT_name has 10 characters, so 17 blanks), 18 for forms, 30 for tags and 21 for encodings. A
// four-digit code such as 0x2134 therefore makes the text two characters longer.
TEST(DwarfNames, NameCodeAndBlanksUpToTheFormatWidth) {
    const NameCase cases[] = {
        {"attribute", name_attribute, 0x03, "DW_AT_name(0x03)" + blanks(17)},
        {"attribute", name_attribute, 0x01, "DW_AT_??????" "(0x01)" + blanks(15)},
        {"attribute", name_attribute, 0x3c, "DW_AT_declaretion(0x3C)" + blanks(10)},
        {"attribute", name_attribute, 0x4d, "DW_AT_vtable_elem_location(0x4D)" + blanks(1)},
        {"attribute", name_attribute, 0x2134, "DW_AT_??????" "(0x2134)" + blanks(15)},
        {"form", name_form, 0x02, "DW_??????" "(0x02)" + blanks(9)},
        {"form", name_form, 0x10, "DW_FORM_ref_addr(0x10)" + blanks(2)},
        {"form", name_form, 0x15, "DW_FORM_ref_udata(0x15)" + blanks(1)},
        {"tag", name_tag, 0x11, "DW_TAG_compiler_unit(0x11)" + blanks(10)},
        {"tag", name_tag, 0x16, "DW_TAG_typedef(0x16)" + blanks(15)},
        {"tag", name_tag, 0x34, "DW_TAG_variable(0x34)" + blanks(15)},
        {"tag", name_tag, 0x18, "DW_TAG_unspecified_parameters(0x18)" + blanks(1)},
        {"tag", name_tag, 0x03, "DW_TAG_??????" "(0x03)" + blanks(17)},
        {"tag", name_tag, 0x4081, "DW_TAG_??????" "(0x4081)" + blanks(17)},
        {"encoding", name_encoding, 0x08, "DW_ATE_undigned_char(0x08)" + blanks(1)},
        {"encoding", name_encoding, 0x05, "DW_ATE_signed(0x05)" + blanks(8)},
        {"encoding", name_encoding, 0x01, "DW_ATE_??????" "(0x01)" + blanks(8)},
    };
    for (const NameCase& c : cases) EXPECT_EQ(c.namer(c.code), c.expected) << c.table << " 0x" << std::hex << c.code;
}

TEST(DwarfNames, TagTextsAreThirtySixCharactersExceptTypedef) {
    for (std::uint32_t code = 0; code <= 0xFF; ++code) {
        // A tag's name part fills 30 characters, and every code up to 0xFF prints as 0xNN, adding
        // 6 more, so the text is 36 long; DW_TAG_typedef, 14 characters plus 15 blanks, comes to
        // 35.
        const std::size_t expected = code == 0x16 ? 35 : 36;
        EXPECT_EQ(name_tag(code).size(), expected) << "tag 0x" << std::hex << code;
    }
}

}  // namespace
}  // namespace kestrix::elf
