// The member records the checker expects beneath a variable, from a type
// tree written the way llvm-dwarfdump prints it.
#include "member_tree.h"

#include <gtest/gtest.h>

#include "dump_text.h"

namespace realcc {
namespace {

// int; struct corner {int x, y;}; struct box {struct corner lo, hi;};
// struct ping {struct pong *pb; int ax;}; struct pong {struct ping *pa; int
// bx;}; typedef struct tree tree_t; struct tree {tree_t *left; union {int
// key; struct corner at;};}.
DwarfDump type_tree() {
    DumpText d;
    d.entry(0x0b, 0, "DW_TAG_compile_unit", {{"DW_AT_name", str("t.c")}})
        .entry(0x10, 1, "DW_TAG_base_type", {{"DW_AT_name", str("int")}, {"DW_AT_byte_size", data(4)}})
        .entry(0x20, 1, "DW_TAG_structure_type", {{"DW_AT_name", str("corner")}, {"DW_AT_byte_size", data(8)}})
        .entry(0x24, 2, "DW_TAG_member", {{"DW_AT_name", str("x")}, {"DW_AT_type", ref(0x10)}, {"DW_AT_data_member_location", data(0)}})
        .entry(0x28, 2, "DW_TAG_member", {{"DW_AT_name", str("y")}, {"DW_AT_type", ref(0x10)}, {"DW_AT_data_member_location", data(4)}})
        .entry(0x2c, 2, "NULL")
        .entry(0x30, 1, "DW_TAG_structure_type", {{"DW_AT_name", str("box")}, {"DW_AT_byte_size", data(16)}})
        .entry(0x34, 2, "DW_TAG_member", {{"DW_AT_name", str("lo")}, {"DW_AT_type", ref(0x20)}, {"DW_AT_data_member_location", data(0)}})
        .entry(0x38, 2, "DW_TAG_member", {{"DW_AT_name", str("hi")}, {"DW_AT_type", ref(0x20)}, {"DW_AT_data_member_location", data(8)}})
        .entry(0x3c, 2, "NULL")
        .entry(0x40, 1, "DW_TAG_structure_type", {{"DW_AT_name", str("ping")}, {"DW_AT_byte_size", data(8)}})
        .entry(0x44, 2, "DW_TAG_member", {{"DW_AT_name", str("pb")}, {"DW_AT_type", ref(0x70)}, {"DW_AT_data_member_location", data(0)}})
        .entry(0x48, 2, "DW_TAG_member", {{"DW_AT_name", str("ax")}, {"DW_AT_type", ref(0x10)}, {"DW_AT_data_member_location", data(4)}})
        .entry(0x4c, 2, "NULL")
        .entry(0x50, 1, "DW_TAG_structure_type", {{"DW_AT_name", str("pong")}, {"DW_AT_byte_size", data(8)}})
        .entry(0x54, 2, "DW_TAG_member", {{"DW_AT_name", str("pa")}, {"DW_AT_type", ref(0x74)}, {"DW_AT_data_member_location", data(0)}})
        .entry(0x58, 2, "DW_TAG_member", {{"DW_AT_name", str("bx")}, {"DW_AT_type", ref(0x10)}, {"DW_AT_data_member_location", data(4)}})
        .entry(0x5c, 2, "NULL")
        .entry(0x70, 1, "DW_TAG_pointer_type", {{"DW_AT_type", ref(0x50)}})
        .entry(0x74, 1, "DW_TAG_pointer_type", {{"DW_AT_type", ref(0x40)}})
        .entry(0x80, 1, "DW_TAG_typedef", {{"DW_AT_name", str("tree_t")}, {"DW_AT_type", ref(0x90)}})
        .entry(0x88, 1, "DW_TAG_pointer_type", {{"DW_AT_type", ref(0x80)}})
        .entry(0x90, 1, "DW_TAG_structure_type", {{"DW_AT_name", str("tree")}, {"DW_AT_byte_size", data(12)}})
        .entry(0x94, 2, "DW_TAG_member", {{"DW_AT_name", str("left")}, {"DW_AT_type", ref(0x88)}, {"DW_AT_data_member_location", data(0)}})
        .entry(0x98, 2, "DW_TAG_member", {{"DW_AT_type", ref(0xa0)}, {"DW_AT_data_member_location", data(4)}})
        .entry(0x9c, 2, "NULL")
        .entry(0xa0, 1, "DW_TAG_union_type", {{"DW_AT_byte_size", data(8)}})
        .entry(0xa4, 2, "DW_TAG_member", {{"DW_AT_name", str("key")}, {"DW_AT_type", ref(0x10)}})
        .entry(0xa8, 2, "DW_TAG_member", {{"DW_AT_name", str("at")}, {"DW_AT_type", ref(0x20)}})
        .entry(0xac, 2, "NULL")
        .entry(0xb0, 1, "NULL");
    return parse_dwarfdump(d.text());
}

// "name@offset/nest", with "*" for a structure met again beneath itself
// and "^" when a pointer leads there; "-" for a member without a name.
std::string shown(const std::vector<NestedMember>& members) {
    std::string text;
    for (const auto& m : members) {
        text += (text.empty() ? "" : " ") + (m.name.empty() ? "-" : m.name) + "@" + std::to_string(m.offset) + "/" +
                std::to_string(m.nest);
        if (m.stops) text += std::string(m.through_pointer ? "^" : "") + "*" + std::to_string(m.struct_len);
    }
    return text;
}

TEST(MemberTree, AStructureIsExpandedSideBySideButNotBeneathItself) {
    const DwarfDump dump = type_tree();
    const struct {
        std::uint64_t type;
        const char* members;
    } cases[] = {
        {0x30, "lo@0/1 x@0/2 y@4/2 hi@8/1 x@0/2 y@4/2"},  // one type used twice side by side
        {0x40, "pb@0/1 pa@0/2^*8 bx@4/2 ax@4/1"},          // back to ping beneath pong
        {0x50, "pa@0/1 pb@0/2^*8 ax@4/2 bx@4/1"},
        {0x88, "left@0/1^*12 -@4/1 key@0/2 at@0/2 x@0/3 y@4/3"},  // through a typedef; an unnamed union
        {0x10, ""},                                               // no structure at all
    };
    for (const auto& c : cases) EXPECT_EQ(shown(nested_members(dump, c.type, true)), c.members) << std::hex << c.type;
}

}  // namespace
}  // namespace realcc
