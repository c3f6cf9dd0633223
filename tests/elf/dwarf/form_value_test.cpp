/*
 * Checks read_form_value, which reads one value in a given form from a ByteCursor into a
 * FormValue, and skip_attributes, which passes over the values of a list of decoded name and form
 * pairs. Each case sets up an ElfRun with no input, a UnitEncoding whose address size is the only
 * setting that varies, and a cursor over a few bytes. It then compares the rendered text, the
 * number, the size, the bytes consumed and, for blocks, where the block lies. Unknown forms leave
 * the cursor and the value untouched, while a value cut off by the end fails the cursor and clears
 * the value.
 */
#include "elf/dwarf/form_value.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/byte_writer.h"
#include "support/elf_run.h"

namespace kestrix::elf {
namespace {

// Passes over the values of an entry whose specifications (name and form
// pairs as unsigned LEB128, ended by 0 0) begin at `specs`.
void skip_attributes(const ElfState& elf, const UnitEncoding& unit, ByteCursor& cursor, ByteCursor specs) {
    // The decoder keeps pairs up to the closing 0 0 or the end of the specifications, so only
    // those pairs' values are passed over.
    std::vector<DeclaredAttribute> decoded;
    decode_attribute_specs(specs, decoded);
    elf::skip_attributes(elf, unit, cursor, decoded);
}

using testing::ByteWriter;

// Expected result of one read. Size is the value's own length: a string with its terminator, a
// block without its length prefix. Consumed is every byte the cursor passed, including length
// prefixes and indirect form codes.
struct FormCase {
    const char* what;
    std::uint32_t form;
    std::vector<std::uint8_t> bytes;
    std::uint32_t address_size;
    std::string text;
    std::uint64_t number;
    std::uint32_t size;
    std::size_t consumed;
    std::uint32_t block_len = 0;
    std::uint32_t form_read = 0;  // 0: the form asked for
};

TEST(ReadFormValue, Forms) {
    // Fixed-size values are big-endian and render each byte as 0xNN followed by a blank; LEB128
    // values render the number once, with no blank, and the sdata byte 0x7e is -2 held in 32 bits.
    // For an indirect form, the code is read as unsigned LEB128 and the value follows in that
    // form. In the indirect-of-indirect case, 0x16 names indirect again and 0x0f names udata,
    // whose bytes 0x80 0x01 give 128, five bytes in all. The code 0x02 names no form, so only its
    // byte is read, and the code itself becomes the number and the text.
    const FormCase cases[] = {
        {"data1", DW_FORM_data1, {0x05, 0xEE}, 4, "0x05 ", 5, 1, 1},
        {"flag", DW_FORM_flag, {0x01}, 4, "0x01 ", 1, 1, 1},
        {"ref1", DW_FORM_ref1, {0x9A}, 4, "0x9A ", 0x9A, 1, 1},
        {"data2", DW_FORM_data2, {0x12, 0x34}, 4, "0x12 0x34 ", 0x1234, 2, 2},
        {"ref2", DW_FORM_ref2, {0xAB, 0xCD}, 4, "0xAB 0xCD ", 0xABCD, 2, 2},
        {"data4", DW_FORM_data4, {0x00, 0x00, 0x12, 0x34}, 4, "0x00 0x00 0x12 0x34 ", 0x1234, 4, 4},
        {"ref4", DW_FORM_ref4, {0x00, 0x00, 0x00, 0x2B}, 4, "0x00 0x00 0x00 0x2B ", 0x2B, 4, 4},
        {"strp", DW_FORM_strp, {0x00, 0x00, 0x01, 0x00}, 4, "0x00 0x00 0x01 0x00 ", 0x100, 4, 4},
        {"ref_addr is 4 bytes whatever the address size", DW_FORM_ref_addr, {0x00, 0x00, 0x00, 0x40}, 2,
         "0x00 0x00 0x00 0x40 ", 0x40, 4, 4},
        {"data8", DW_FORM_data8, {1, 2, 3, 4, 5, 6, 7, 8}, 4, "0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 ",
         0x0102030405060708, 8, 8},
        {"ref8", DW_FORM_ref8, {0, 0, 0, 0, 0, 0, 0, 9}, 4, "0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x09 ", 9, 8, 8},
        {"addr, 4 bytes", DW_FORM_addr, {0x00, 0x00, 0x10, 0x00}, 4, "0x00 0x00 0x10 0x00 ", 0x1000, 4, 4},
        {"addr, 2 bytes", DW_FORM_addr, {0x12, 0x34, 0xFF}, 2, "0x12 0x34 ", 0x1234, 2, 2},
        {"addr, 1 byte", DW_FORM_addr, {0x7F, 0xFF}, 1, "0x7F ", 0x7F, 1, 1},
        {"addr, 8 bytes", DW_FORM_addr, {0, 0, 0, 1, 0, 0, 0, 2}, 8, "0x00 0x00 0x00 0x01 0x00 0x00 0x00 0x02 ",
         0x100000002, 8, 8},
        {"addr, 0 bytes reads nothing", DW_FORM_addr, {0x55}, 0, "", 0, 0, 0},
        {"string", DW_FORM_string, {'m', 'a', 'i', 'n', 0, 'X'}, 4, "main", 0, 5, 5},
        {"empty string", DW_FORM_string, {0}, 4, "", 0, 1, 1},
        {"sdata -2", DW_FORM_sdata, {0x7e}, 4, "0xFFFFFFFE", 0xFFFFFFFE, 1, 1},
        {"sdata 200", DW_FORM_sdata, {0xC8, 0x01}, 4, "0xC8", 200, 2, 2},
        {"udata 128", DW_FORM_udata, {0x80, 0x01}, 4, "0x80", 128, 2, 2},
        {"ref_udata", DW_FORM_ref_udata, {0x2A}, 4, "0x2A", 0x2A, 1, 1},
        {"block1 of 0 bytes", DW_FORM_block1, {0x00, 0x91}, 4, "", 0, 0, 1, 0},
        {"block1", DW_FORM_block1, {0x02, 0x03, 0x10, 0x99}, 4, "0x03 0x10 ", 0, 2, 3, 2},
        {"block2", DW_FORM_block2, {0x00, 0x01, 0xAB}, 4, "0xAB ", 0, 1, 3, 1},
        {"block4", DW_FORM_block4, {0x00, 0x00, 0x00, 0x02, 0xAB, 0xCD}, 4, "0xAB 0xCD ", 0, 2, 6, 2},
        {"block", DW_FORM_block, {0x01, 0x5C}, 4, "0x5C ", 0, 1, 2, 1},
        {"only the low 8 bits select the form", 0x10B, {0x07}, 4, "0x07 ", 7, 1, 1, 0, 0x10B},
        // DW_FORM_indirect: the form code, then the value in that form.
        {"indirect data1", DW_FORM_indirect, {0x0b, 0x07}, 4, "0x07 ", 7, 1, 2, 0, DW_FORM_data1},
        {"indirect string", DW_FORM_indirect, {0x08, 'a', 0}, 4, "a", 0, 2, 3, 0, DW_FORM_string},
        {"indirect of indirect", DW_FORM_indirect, {0x16, 0x16, 0x0f, 0x80, 0x01}, 4, "0x80", 128, 2, 5, 0,
         DW_FORM_udata},
        {"indirect naming an unknown form yields the code", DW_FORM_indirect, {0x02, 0x05}, 4, "0x2", 2, 1, 1, 0,
         0x02},
    };
    for (const FormCase& c : cases) {
        testing::ElfRun conversion({});
        const ElfState& elf = conversion.elf;
        UnitEncoding unit;
        // The address size decides how many bytes DW_FORM_addr reads, and 0 reads none; ref_addr
        // reads 4 bytes whatever it is.
        unit.address_size = static_cast<std::uint8_t>(c.address_size);
        ByteCursor cursor = cursor_over(ByteView{c.bytes.data(), c.bytes.size()});
        FormValue value;
        read_form_value(elf, unit, cursor, c.form, value);
        EXPECT_FALSE(cursor.failed()) << c.what;
        EXPECT_EQ(value.text, c.text) << c.what;
        EXPECT_EQ(value.number, c.number) << c.what;
        EXPECT_EQ(value.size, c.size) << c.what;
        EXPECT_EQ(cursor.position(), c.consumed) << c.what;
        EXPECT_EQ(value.block_len, c.block_len) << c.what;
        if (c.block_len != 0) {
            // The block begins right after its length prefix: in the block4 case, 6 bytes are
            // consumed and 2 of them are the block, so it starts at 4.
            EXPECT_EQ(value.block_pos, c.consumed - c.block_len) << c.what;
        }
        // The recorded form is the one actually read: the inner form for indirect, yet 0x10B as
        // asked, though it reads as data1 by its low 8 bits.
        EXPECT_EQ(value.form, c.form_read ? c.form_read : c.form) << c.what;
    }
}

TEST(ReadFormValue, UnknownFormsReadNothingAndKeepTheValue) {
    // None of these codes is a form here, so neither the cursor nor the earlier text and number
    // may move.
    for (std::uint32_t form : {0x00u, 0x02u, 0x17u, 0xFFu}) {
        std::vector<std::uint8_t> bytes{0x01, 0x02};
        testing::ElfRun conversion({});
        const ElfState& elf = conversion.elf;
        const UnitEncoding unit;
        ByteCursor cursor = cursor_over(ByteView{bytes.data(), bytes.size()});
        FormValue value;
        value.text = "earlier";
        value.number = 77;
        read_form_value(elf, unit, cursor, form, value);
        EXPECT_EQ(cursor.position(), 0u) << form;
        EXPECT_EQ(value.text, "earlier") << form;
        EXPECT_EQ(value.number, 77u) << form;
    }
}

TEST(ReadFormValue, ValuesRunningPastTheEndFailAndLeaveAnEmptyValue) {
    struct Case {
        const char* what;
        std::uint32_t form;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"data4 of 3 bytes", DW_FORM_data4, {1, 2, 3}},
        {"addr of 2 bytes", DW_FORM_addr, {1, 2}},
        {"block1 longer than what is left", DW_FORM_block1, {5, 1, 2}},
        {"block4 of a huge length", DW_FORM_block4, {0xFF, 0xFF, 0xFF, 0xFF, 1}},
        {"block2 without its length", DW_FORM_block2, {0}},
        {"string without terminator", DW_FORM_string, {'a', 'b'}},
        {"udata cut off", DW_FORM_udata, {0x80}},
        {"indirect without its code", DW_FORM_indirect, {}},
        {"indirect value cut off", DW_FORM_indirect, {0x06, 1}},
    };
    // Unlike an unknown form, a cut-off value fails the cursor, leaves it at the end of the bytes,
    // and clears the text, number and block length. This holds even when the length prefix or the
    // indirect form code was read whole.
    for (const Case& c : cases) {
        testing::ElfRun conversion({});
        const ElfState& elf = conversion.elf;
        const UnitEncoding unit;
        ByteCursor cursor = cursor_over(ByteView{c.bytes.data(), c.bytes.size()});
        FormValue value;
        value.text = "earlier";
        read_form_value(elf, unit, cursor, c.form, value);
        EXPECT_TRUE(cursor.failed()) << c.what;
        EXPECT_EQ(cursor.position(), c.bytes.size()) << c.what;
        EXPECT_EQ(value.text, "") << c.what;
        EXPECT_EQ(value.number, 0u) << c.what;
        EXPECT_EQ(value.block_len, 0u) << c.what;
    }
}

TEST(ReadFormValue, LongBlocksAndStringsRenderWithinTheTextLimit) {
    testing::ElfRun conversion({});
    const ElfState& elf = conversion.elf;
    const UnitEncoding unit;
    ByteWriter block;
    block.be16(300).fill(300, 0xAB);
    ByteCursor cursor = cursor_over(ByteView{block.bytes.data(), block.bytes.size()});
    FormValue value;
    read_form_value(elf, unit, cursor, DW_FORM_block2, value);
    EXPECT_EQ(cursor.position(), block.size());
    EXPECT_EQ(value.block_len, 300u);
    // Each byte renders as 5 characters. 205 bytes would need 1025, over the 1023-character limit,
    // so 204 bytes (1020 characters) are kept, while the cursor still passes all 302 bytes.
    EXPECT_EQ(value.text.size(), 204u * 5);  // whole bytes that fit in 1023 characters
    EXPECT_EQ(value.text.substr(0, 10), "0xAB 0xAB ");

    ByteWriter text;
    text.cstring(std::string(1500, 'n'));
    cursor = cursor_over(ByteView{text.bytes.data(), text.bytes.size()});
    read_form_value(elf, unit, cursor, DW_FORM_string, value);
    EXPECT_EQ(cursor.position(), text.size());
    // The text stops at 1023 characters, but size counts all 1500 and the terminator.
    EXPECT_EQ(value.text, std::string(1023, 'n'));
    EXPECT_EQ(value.size, 1501u);
}

TEST(SkipAttributes, PassesOverEveryValueUpToTheClosingPair) {
    testing::ElfRun conversion({});
    const ElfState& elf = conversion.elf;
    UnitEncoding unit;
    unit.address_size = 2;
    ByteWriter specs;
    specs.uleb(0x03).uleb(DW_FORM_string).uleb(0x3e).uleb(DW_FORM_data1).uleb(0x11).uleb(DW_FORM_addr);
    specs.uleb(0x02).uleb(DW_FORM_block1).uleb(0x99).uleb(0x02).uleb(0).uleb(0);  // 0x02: reads nothing
    specs.uleb(0x49).uleb(DW_FORM_data4);  // after the closing pair: not read
    ByteWriter values;
    // The values are: "int" and its terminator (4 bytes), data1 (1), a 2-byte address, and block1
    // of length 2 (3). The unknown form 0x02 reads nothing and the data4 pair lies past the
    // closing pair, so skipping ends 4 bytes short, at 10 of 14.
    values.cstring("int").u8(5).be16(0x1234).u8(2).u8(0x23).u8(4).fill(4, 0xEE);

    ByteCursor spec_cursor = cursor_over(ByteView{specs.bytes.data(), specs.bytes.size()});
    ByteCursor cursor = cursor_over(ByteView{values.bytes.data(), values.bytes.size()});
    skip_attributes(elf, unit, cursor, spec_cursor);
    EXPECT_FALSE(cursor.failed());
    EXPECT_EQ(cursor.position(), values.size() - 4);
}

TEST(SkipAttributes, StopsWhereTheSpecificationsOrTheValuesEnd) {
    testing::ElfRun conversion({});
    const ElfState& elf = conversion.elf;
    const UnitEncoding unit;
    ByteWriter specs;  // no closing pair
    specs.uleb(0x3e).uleb(DW_FORM_data1).uleb(0x3e).uleb(DW_FORM_data1);
    ByteWriter values;
    values.u8(1).u8(2).u8(3);
    ByteCursor cursor = cursor_over(ByteView{values.bytes.data(), values.bytes.size()});
    skip_attributes(elf, unit, cursor, cursor_over(ByteView{specs.bytes.data(), specs.bytes.size()}));
    // Without a closing pair, skipping ends with the specifications: two data1 values, so position
    // 2 of 3.
    EXPECT_EQ(cursor.position(), 2u);

    ByteWriter more_specs;
    more_specs.uleb(0x3e).uleb(DW_FORM_data4).uleb(0x3e).uleb(DW_FORM_data1).uleb(0).uleb(0);
    ByteCursor short_values = cursor_over(ByteView{values.bytes.data(), values.bytes.size()});
    skip_attributes(elf, unit, short_values, cursor_over(ByteView{more_specs.bytes.data(), more_specs.bytes.size()}));
    // data4 needs 4 bytes but only 3 are there, so the cursor fails.
    EXPECT_TRUE(short_values.failed());
}

}  // namespace
}  // namespace kestrix::elf
