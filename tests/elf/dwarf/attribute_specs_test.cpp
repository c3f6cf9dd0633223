#include "elf/dwarf/attribute_specs.h"

#include <gtest/gtest.h>

#include "elf/dwarf/form_value.h"
#include "support/byte_writer.h"
#include "support/elf_run.h"

namespace kestrix::elf {
namespace {

using testing::ByteWriter;

std::vector<DeclaredAttribute> decode(const ByteWriter& specs) {
    std::vector<DeclaredAttribute> out;
    decode_attribute_specs(cursor_over(ByteView{specs.bytes.data(), specs.bytes.size()}), out);
    return out;
}

TEST(DecodeAttributeSpecs, ReadsThePairsUpToTheClosingPair) {
    ByteWriter specs;
    specs.uleb(0x03).uleb(0x08).uleb(0x2001).uleb(0x0b).uleb(0).uleb(0x05);  // 0 5 is no closing pair
    specs.uleb(0).uleb(0).uleb(0x49).uleb(0x10);                            // after the closing pair
    const std::vector<DeclaredAttribute> pairs = decode(specs);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].name, 0x03u);
    EXPECT_EQ(pairs[0].form, 0x08u);
    EXPECT_EQ(pairs[1].name, 0x2001u);
    EXPECT_EQ(pairs[1].form, 0x0bu);
    EXPECT_EQ(pairs[2].name, 0u);
    EXPECT_EQ(pairs[2].form, 0x05u);
    for (const DeclaredAttribute& pair : pairs) EXPECT_FALSE(pair.cut_off);
}

TEST(DecodeAttributeSpecs, APairCutOffByTheEndIsKeptAndMarked) {
    ByteWriter specs;
    specs.uleb(0x3e).uleb(0x0b).uleb(0x03).u8(0x88);  // the second form's number runs past the end
    const std::vector<DeclaredAttribute> pairs = decode(specs);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_FALSE(pairs[0].cut_off);
    EXPECT_EQ(pairs[1].name, 0x03u);
    EXPECT_EQ(pairs[1].form, 0x08u);  // what the cut-off number gave
    EXPECT_TRUE(pairs[1].cut_off);
}

// Passing over an entry stops before a cut-off pair: its value (here a
// string) is not read.
TEST(DecodeAttributeSpecs, SkippingStopsBeforeACutOffPair) {
    ByteWriter specs;
    specs.uleb(0x3e).uleb(0x0b).uleb(0x03).u8(0x88);
    ByteWriter values;
    values.u8(7).cstring("name");
    testing::ElfRun conversion({});
    const ElfState& elf = conversion.elf;
    ByteCursor cursor = cursor_over(ByteView{values.bytes.data(), values.bytes.size()});
    skip_attributes(elf, UnitEncoding{}, cursor, decode(specs));
    EXPECT_EQ(cursor.position(), 1u);
}

}  // namespace
}  // namespace kestrix::elf
