// The walk over ".debug_info" on inputs whose references loop, leave the
// section or nest without end, and on tables that overflow: it must end
// well within a second, stay inside the input and write what the
// well-formed part describes.
#include <gtest/gtest.h>

#include "elf/dwarf/dwarf_codes.h"
#include "support/dwarf_module.h"

namespace kestrix::elf {
namespace {

using namespace testing;  // the module builders

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(DebugInfoGuard, TypedefLoopEnds) {
    Module m;
    const auto first = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_TYPEDEF).string("a_t");
    const std::size_t first_ref = m.d.ref_placeholder();
    const auto second = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_CONST).ref(first);
    m.d.patch_ref(first_ref, second);
    m.variable("v", first, op_addr(0x8000));
    Converted c = convert_quickly(m.d);
    const StructRecord* v = find(c, "v");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->at("typen"), "void");
    EXPECT_EQ(v->at("kind"), "SIMPLE ");
}

TEST(DebugInfoGuard, PointerToItselfEnds) {
    Module m;
    const auto self = static_cast<std::uint32_t>(m.d.entry_offset());
    m.pointer_to(self);
    m.variable("p", self, op_addr(0x8000));
    Converted c = convert_quickly(m.d);
    ASSERT_NE(find(c, "p"), nullptr);
    EXPECT_EQ(find(c, "p")->at("kind"), "POINTER ");
    EXPECT_EQ(find(c, "p")->at("total_byte"), "4");
}

TEST(DebugInfoGuard, VariableWhoseTypeIsItselfEnds) {
    Module m;
    const auto self = static_cast<std::uint32_t>(m.d.entry_offset());
    m.variable("v", self, op_addr(0x8000));
    Converted c = convert_quickly(m.d);
    ASSERT_NE(find(c, "v"), nullptr);
    EXPECT_EQ(find(c, "v")->at("ident"), "VARIABLE");
}

TEST(DebugInfoGuard, ReferencesOutsideTheSectionAreNotFollowed) {
    for (std::uint32_t offset : {0x7FFFFFF0u, 0xFFFFFFFFu}) {
        Module m;
        m.variable("v", offset, op_addr(0x8000));
        Converted c = convert_quickly(m.d);
        ASSERT_NE(find(c, "v"), nullptr);
        EXPECT_EQ(find(c, "v")->at("typen"), "void");
    }
    // Just past the end of ".debug_info": nothing there to read.
    Module m;
    m.d.entry(A_VAR).string("w").flag(1);
    const std::size_t ref = m.d.ref_placeholder();
    m.d.block1(op_addr(0x8000));
    m.d.patch_ref(ref, m.d.entry_offset());
    Converted c = convert_quickly(m.d);
    EXPECT_EQ(find(c, "w")->at("typen"), "void");
}

TEST(DebugInfoGuard, VeryLongTypeChainStopsWithoutExhaustingTheStack) {
    Module m;
    const auto type_int = m.base("int", 4);
    std::uint32_t previous = type_int;
    for (int i = 0; i < 20000; ++i) {
        const auto here = static_cast<std::uint32_t>(m.d.entry_offset());
        m.d.entry(A_CONST).ref(previous);
        previous = here;
    }
    m.variable("deep", previous, op_addr(0x8000));
    m.variable("shallow", type_int, op_addr(0x8004));
    Converted c = convert_quickly(m.d);
    ASSERT_NE(find(c, "deep"), nullptr);
    EXPECT_EQ(find(c, "deep")->at("typen"), "void");  // the chain is cut before its base type
    EXPECT_EQ(find(c, "shallow")->at("typen"), "int");
}

TEST(DebugInfoGuard, ArraySubrangesAreWalkedOnceFromTheFirstChild) {
    Module m;
    const auto type_short = m.base("short", 2);
    const auto array = static_cast<std::uint32_t>(m.d.entry_offset());
    // byte_size 2 follows the type: its byte would read as the code of a base type.
    m.d.entry(A_ARRAY_SIZED).ref(type_short).data1(A_BASE);
    m.d.entry(A_SUBRANGE).data1(3);
    m.d.null_entry();
    m.variable("s", array, op_addr(0x8000));
    Converted c = convert_quickly(m.d);
    ASSERT_NE(find(c, "s"), nullptr);
    EXPECT_EQ(find(c, "s")->at("ele"), "1 3 0 0 0 0 0");
    EXPECT_EQ(find(c, "s")->at("typen"), "short");
    EXPECT_EQ(find(c, "s")->at("total_byte"), "6");
}

// struct s { int a; struct s *b; int c; }: b's pointer leads back to s,
// whose members are being walked: b gets s's kind and length but no
// members, and c comes after it at nest 1 (b's offset comes before its
// type, so that it goes into b's own entry).
TEST(DebugInfoGuard, PointerBackToTheEnclosingStructureEnds) {
    Module m;
    const auto type_int = m.base("int", 4);
    const auto s = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_STRUCT).string("s").data1(12);
    m.d.entry(A_MEMBER).string("a").ref(type_int).block1(op_plus_uconst(0));
    m.d.entry(A_MEMBER_AT).string("b").block1(op_plus_uconst(4));
    const std::size_t b_type = m.d.ref_placeholder();
    m.d.entry(A_MEMBER).string("c").ref(type_int).block1(op_plus_uconst(8));
    m.d.null_entry();
    m.d.patch_ref(b_type, m.d.entry_offset());
    m.pointer_to(s);
    m.variable("v", s, op_addr(0x8000));
    Converted c = convert_quickly(m.d);
    ASSERT_EQ(c.records.size(), 5u);
    EXPECT_EQ(c.records[2].at("name"), "a");
    expect_fields(c.records[3], {{"name", "b"}, {"nest", "1"}, {"kind", "POINTER STRUCT "}, {"struct_len", "12"}});
    EXPECT_EQ(c.records[4].at("name"), "c");
    EXPECT_EQ(c.records[4].at("nest"), "1");
}

// A structure of 300 members overflows the table: the members past entry
// 254 share entry 255, with one message each.
TEST(DebugInfoGuard, TableOverflowKeepsTheLastMemberInTheLastEntry) {
    Module m;
    const auto type_int = m.base("int", 4);
    const auto big = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_STRUCT).string("big").data1(200);
    for (int i = 1; i <= 300; ++i)
        m.d.entry(A_MEMBER).string(std::string("m").append(std::to_string(i))).ref(type_int).block1(op_plus_uconst(4 * i));
    m.d.null_entry();
    m.variable("v", big, op_addr(0x8000));
    Converted c = convert_quickly(m.d);
    EXPECT_EQ(count_of(c.run->console.text, "Struct Symbol Table heep over flow !!\n"), 45u);
    ASSERT_EQ(c.records.size(), 1u + 256u);
    EXPECT_EQ(c.records.back().index, 255);
    EXPECT_EQ(c.records.back().at("name"), "m300");
    EXPECT_EQ(c.records[255].at("name"), "m254");
}

// Past a full table, a member that points back to its own structure would
// find its siblings unlisted (they share the last entry) and walk them
// again for ever; members that went through the last entry count as listed.
TEST(DebugInfoGuard, SelfReferenceAfterOverflowEnds) {
    Module m;
    const auto type_int = m.base("int", 4);
    const auto big = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_STRUCT).string("big").data1(200);
    for (int i = 1; i <= 270; ++i)
        m.d.entry(A_MEMBER).string(std::string("m").append(std::to_string(i))).ref(type_int).block1(op_plus_uconst(4 * i));
    m.d.entry(A_MEMBER).string("self");
    const std::size_t self_type = m.d.ref_placeholder();
    m.d.block1(op_plus_uconst(0));
    m.d.null_entry();
    m.d.patch_ref(self_type, m.d.entry_offset());
    m.pointer_to(big);
    m.variable("v", big, op_addr(0x8000));
    Converted c = convert_quickly(m.d);
    EXPECT_EQ(c.records.back().at("name"), "self");
    EXPECT_EQ(count_of(c.run->console.text, "heep over flow"), 16u);
}

// Levels of structures with two members of the next level's type, after a
// full table: every member is walked once, not once per path to it.
TEST(DebugInfoGuard, SharedTypesAfterOverflowAreNotRewalkedPerPath) {
    Module m;
    const auto type_int = m.base("int", 4);
    std::uint32_t level = type_int;
    for (int i = 0; i < 40; ++i) {
        const auto here = static_cast<std::uint32_t>(m.d.entry_offset());
        m.d.entry(A_STRUCT).string("level").data1(8);
        m.d.entry(A_MEMBER).string("left").ref(level).block1(op_plus_uconst(0));
        m.d.entry(A_MEMBER).string("right").ref(level).block1(op_plus_uconst(4));
        m.d.null_entry();
        level = here;
    }
    const auto top = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_STRUCT).string("top").data1(8);
    for (int i = 0; i < 260; ++i) m.d.entry(A_MEMBER).string("pad").ref(type_int).block1(op_plus_uconst(0));
    m.d.entry(A_MEMBER).string("tree").ref(level).block1(op_plus_uconst(0));
    m.d.null_entry();
    m.variable("v", top, op_addr(0x8000));
    Converted c = convert_quickly(m.d);
    EXPECT_EQ(count_of(c.run->console.text, "heep over flow"), 260u + 1 + 80 - 255);
}

// A location block of one byte, DW_OP_addr, whose address would lie in the
// bytes after the block: the operation reads zeros, not the next entry.
TEST(DebugInfoGuard, ExpressionsReadNothingPastTheirBlock) {
    Module m;
    const auto type_int = m.base("int", 4);
    m.variable("cut", type_int, {0x03});
    m.variable("next", type_int, op_addr(0x12345678));
    m.d.entry(A_FUNC).data1(1).string("f").flag(1).addr(0x1100).addr(0x1180).block1(op_breg(15, 0));
    m.d.entry(A_PARAM).string("leb").ref(type_int).block1({0x7F, 0x80});  // DW_OP_breg15, offset cut off
    m.d.null_entry();
    Converted c = convert_quickly(m.d);
    ASSERT_NE(find(c, "cut"), nullptr);
    EXPECT_EQ(find(c, "cut")->at("ident"), "VARIABLE");
    EXPECT_EQ(find(c, "cut")->at("location"), "0x0");
    EXPECT_EQ(find(c, "next")->at("location"), "0x12345678");
    EXPECT_EQ(find(c, "leb")->at("regn"), "@(.0+R15)");
}

TEST(DebugInfoGuard, UnitLengthPastTheSectionEndsWithTheSection) {
    Module m;
    const auto type_int = m.base("int", 4);
    m.variable("v", type_int, op_addr(0x8000));
    m.d.end_unit();
    m.d.info.patch_be32(0, 0xFFFFFFF0);
    Converted c = run_passes(m.d);
    ASSERT_NE(find(c, "v"), nullptr);
}

}  // namespace
}  // namespace kestrix::elf
