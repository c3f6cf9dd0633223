// Hostile ".debug_abbrev", ".debug_info" and ".debug_loc" contents: each
// case must end well within a second (also in the sanitizer build), stay
// inside the input and write what its well-formed part describes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "elf/dwarf/dwarf_codes.h"
#include "support/dwarf_module.h"

namespace kestrix::elf {
namespace {

using namespace testing;  // the module builders

// Declarations of these tests, beside the shared ones.
enum : std::uint32_t {
    A_CONST_TWICE = 40,  // const type: type, type
    A_NESTED_STRUCT,     // structure type: name, byte_size (children)
    A_VAR_BLOCK2,        // variable: name, location (block2)
    A_VAR_BLOCK4,        // variable: name, location (block4)
    A_VAR_BLOCK,         // variable: name, location (block, LEB128 length)
    A_VAR_UNKNOWN,       // variable: name, then 50,000 attributes of an unknown form (declared by its test)
    A_PROTOTYPE,         // subroutine type (children: parameters)
    A_PARAM_UNNAMED,     // formal parameter: type
};

// DW_TAG_subroutine_type, which the converter does not act on itself.
constexpr std::uint32_t tag_subroutine_type = 0x15;

// The shared declarations and those above; then a unit a.c begins.
DwarfBuilder module_with_extra_declarations() {
    DwarfBuilder d;
    d.declare(A_CONST_TWICE, DW_TAG_const_type, false,
              {{DW_AT_type, DW_FORM_ref_addr}, {DW_AT_type, DW_FORM_ref_addr}});
    d.declare(A_NESTED_STRUCT, DW_TAG_structure_type, true,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_byte_size, DW_FORM_data1}});
    d.declare(A_VAR_BLOCK2, DW_TAG_variable, false, {{DW_AT_name, DW_FORM_string}, {DW_AT_location, DW_FORM_block2}});
    d.declare(A_VAR_BLOCK4, DW_TAG_variable, false, {{DW_AT_name, DW_FORM_string}, {DW_AT_location, DW_FORM_block4}});
    d.declare(A_VAR_BLOCK, DW_TAG_variable, false, {{DW_AT_name, DW_FORM_string}, {DW_AT_location, DW_FORM_block}});
    d.declare(A_PROTOTYPE, tag_subroutine_type, true, {});
    d.declare(A_PARAM_UNNAMED, DW_TAG_formal_parameter, false, {{DW_AT_type, DW_FORM_ref_addr}});
    declare_common(d);
    d.begin_unit();
    d.entry(A_UNIT).string("a.c").addr(0x1000).addr(0x2000);
    return d;
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Forty const types, each naming the one below twice: followed path by
// path, the variable's type would be walked 2^40 times.
TEST(ElfAdversarial, TypeNamedTwiceOnEveryLevelIsNotWalkedPerPath) {
    DwarfBuilder d = module_with_extra_declarations();
    std::uint32_t level = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_BASE).string("int").data1(4).data1(5);
    for (int i = 0; i < 40; ++i) {
        const auto here = static_cast<std::uint32_t>(d.entry_offset());
        d.entry(A_CONST_TWICE).ref(level).ref(level);
        level = here;
    }
    d.entry(A_VAR).string("v").flag(1).ref(level).block1(op_addr(0x8000));
    d.entry(A_VAR).string("w").flag(1).ref(level).block1(op_addr(0x8004));
    Converted c = convert_quickly(d);
    ASSERT_EQ(c.records.size(), 3u);
    for (const char* name : {"v", "w"}) {
        ASSERT_NE(find(c, name), nullptr) << name;
        expect_fields(*find(c, name), {{"typen", "int"}, {"kind", "SIMPLE "}, {"one_byte", "4"}, {"total_byte", "4"}});
    }
    // Each symbol's walk is cut by the count of references, once.
    EXPECT_EQ(c.run->console.text, "Symbol v cut: more than 256 type references for one entry\n"
                                   "Symbol w cut: more than 256 type references for one entry\n");
}

// 64 prototypes of four typed, unnamed parameters each: every parameter
// follows its type, but none makes a symbol. The variable after them still
// has the whole count of references for its own type.
TEST(ElfAdversarial, UnnamedParametersLeaveTheNextSymbolItsFollows) {
    DwarfBuilder d = module_with_extra_declarations();
    const auto type_int = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_BASE).string("int").data1(4).data1(5);
    for (int prototype = 0; prototype < 64; ++prototype) {
        d.entry(A_PROTOTYPE);
        for (int parameter = 0; parameter < 4; ++parameter) d.entry(A_PARAM_UNNAMED).ref(type_int);
        d.null_entry();
    }
    d.entry(A_VAR).string("v").flag(1).ref(type_int).block1(op_addr(0x8000));
    Converted c = convert_quickly(d);
    ASSERT_NE(find(c, "v"), nullptr);
    expect_fields(*find(c, "v"), {{"typen", "int"}, {"kind", "SIMPLE "}, {"one_byte", "4"}, {"total_byte", "4"}});
    EXPECT_EQ(c.run->console.text, "");
}

// struct a { int n; struct b *to_b; }, struct b { struct c *to_c; },
// struct c { struct a *to_a; }: the walk from a variable of struct a comes
// back to a's members, which are listed already. (The pointer members give
// their offset before their type, so that it goes into their own entry.)
TEST(ElfAdversarial, StructureReachingItselfThroughThreeLevelsEnds) {
    Module m;
    DwarfBuilder& d = m.d;
    const auto type_int = m.base("int", 4);
    auto pointer_member = [&d](const char* name, std::uint32_t offset) {
        d.entry(A_MEMBER_AT).string(name).block1(op_plus_uconst(offset));
        return d.ref_placeholder();
    };
    const auto a = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_STRUCT).string("a").data1(8);
    d.entry(A_MEMBER).string("n").ref(type_int).block1(op_plus_uconst(0));
    const std::size_t to_b = pointer_member("to_b", 4);
    d.null_entry();
    const auto b = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_STRUCT).string("b").data1(4);
    const std::size_t to_c = pointer_member("to_c", 0);
    d.null_entry();
    const auto c_struct = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_STRUCT).string("c").data1(4);
    const std::size_t to_a = pointer_member("to_a", 0);
    d.null_entry();
    d.patch_ref(to_b, m.pointer_to(b));
    d.patch_ref(to_c, m.pointer_to(c_struct));
    d.patch_ref(to_a, m.pointer_to(a));
    m.variable("v", a, op_addr(0x8000));
    Converted c = convert_quickly(d);
    ASSERT_EQ(c.records.size(), 6u);  // the unit, then v and its members
    const char* names[] = {"v", "n", "to_b", "to_c", "to_a"};
    const char* nests[] = {"0", "1", "1", "2", "3"};
    const char* locations[] = {"0x8000", "0x0", "0x4", "0x0", "0x0"};
    const char* kinds[] = {"STRUCT ", "SIMPLE ", "POINTER STRUCT ", "POINTER STRUCT ", "POINTER STRUCT "};
    const char* lengths[] = {"8", "<none>", "4", "4", "8"};
    for (std::size_t i = 0; i < 5; ++i) {
        const StructRecord& r = c.records[i + 1];
        EXPECT_EQ(r.at("name"), names[i]) << i;
        EXPECT_EQ(r.at("nest"), nests[i]) << i;
        EXPECT_EQ(r.at("location"), locations[i]) << i;
        EXPECT_EQ(r.at("kind"), kinds[i]) << i;
        EXPECT_EQ(r.at("struct_len"), lengths[i]) << i;
    }
}

// struct s { int a; struct s self; }: the structure met again beneath
// itself finds its members listed already.
TEST(ElfAdversarial, StructureContainingItself) {
    Module m;
    DwarfBuilder& d = m.d;
    const auto type_int = m.base("int", 4);
    const auto s = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_STRUCT).string("s").data1(8);
    d.entry(A_MEMBER).string("a").ref(type_int).block1(op_plus_uconst(0));
    d.entry(A_MEMBER_AT).string("self").block1(op_plus_uconst(4)).ref(s);
    d.null_entry();
    m.variable("v", s, op_addr(0x8000));
    Converted c = convert_quickly(d);
    ASSERT_EQ(c.records.size(), 4u);  // the unit, v, a, self
    expect_fields(c.records[1], {{"name", "v"}, {"kind", "STRUCT "}, {"struct_len", "8"}});
    expect_fields(c.records[2], {{"name", "a"}, {"nest", "1"}, {"typen", "int"}});
    expect_fields(c.records[3], {{"name", "self"}, {"nest", "1"}, {"location", "0x4"}, {"kind", "STRUCT "},
                                 {"struct_len", "8"}, {"ident", "MEMBER"}});
}

// 10,000 structures, each with one member of the next: the walk follows
// at most 256 nested references, so the recursion (and its stack) stays
// bounded; the table fills and the last members share its last entry.
TEST(ElfAdversarial, TenThousandNestedStructureMembers) {
    Module m;
    DwarfBuilder& d = m.d;
    const int levels = 10000;
    std::vector<std::size_t> member_types;
    const auto outer = static_cast<std::uint32_t>(d.entry_offset());
    for (int i = 0; i < levels; ++i) {
        if (i > 0) d.patch_ref(member_types.back(), d.entry_offset());
        d.entry(A_STRUCT).string("s").data1(4);
        d.entry(A_MEMBER_AT).string(std::string("m").append(std::to_string(i))).block1(op_plus_uconst(0));
        member_types.push_back(d.ref_placeholder());
        d.null_entry();
    }
    d.patch_ref(member_types.back(), m.base("int", 4));
    m.variable("v", outer, op_addr(0x8000));
    m.variable("after", m.base("char", 1), op_addr(0x8004));
    Converted c = convert_quickly(d);
    ASSERT_EQ(c.records.size(), 258u);  // the unit, v, 255 member entries, after
    expect_fields(c.records[1], {{"name", "v"}, {"kind", "STRUCT "}, {"struct_len", "4"}});
    expect_fields(c.records[255], {{"index", "254"}, {"name", "m253"}, {"nest", "254"}, {"kind", "STRUCT "}});
    // m254 took the last entry; m255 took it over (one overflow message),
    // keeping what m254 left there: its reference, the 257th one down, was
    // not followed.
    expect_fields(c.records[256], {{"index", "255"}, {"name", "m255"}, {"nest", "256"}, {"kind", "STRUCT "}});
    EXPECT_EQ(count_of(c.run->console.text, "heep over flow"), 1u);
    EXPECT_EQ(count_of(c.run->console.text, "Symbol v cut: more than 256 nested type references\n"), 1u);
    EXPECT_EQ(count_of(c.run->console.text, " cut: "), 1u);
    expect_fields(c.records[257], {{"name", "after"}, {"typen", "char"}});
}

// 10,000 structure entries, each the child of the one before: the walk
// over the unit and over a structure's children is a loop, not a
// recursion, whatever the depth of the tree.
TEST(ElfAdversarial, TenThousandStructuresNestedAsChildren) {
    DwarfBuilder d = module_with_extra_declarations();
    const auto type_int = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_BASE).string("int").data1(4).data1(5);
    const auto outer = static_cast<std::uint32_t>(d.entry_offset());
    for (int i = 0; i < 10000; ++i) d.entry(A_NESTED_STRUCT).string("inner").data1(4);
    d.entry(A_MEMBER).string("deep").ref(type_int).block1(op_plus_uconst(0));
    for (int i = 0; i < 10000; ++i) d.null_entry();
    d.entry(A_VAR).string("v").flag(1).ref(outer).block1(op_addr(0x8000));
    Converted c = convert_quickly(d);
    ASSERT_EQ(c.records.size(), 3u);  // the unit, v and its member
    expect_fields(c.records[1], {{"name", "v"}, {"kind", "STRUCT "}, {"struct_len", "4"}});
    expect_fields(c.records[2], {{"name", "deep"}, {"nest", "1"}, {"typen", "int"}, {"ident", "MEMBER"}});
}

// A structure whose member comes after 10,000 other entries, and 300
// variables of it: the run of entries before the member is passed over once,
// not once per variable.
TEST(ElfAdversarial, LongRunOfOtherEntriesBeforeAMemberIsPassedOverOnce) {
    Module m;
    DwarfBuilder& d = m.d;
    const auto type_int = m.base("int", 4);
    const auto s = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_STRUCT).string("s").data1(4);
    for (int i = 0; i < 10000; ++i) d.entry(A_BASE).string("").data1(1).data1(8);
    d.entry(A_MEMBER).string("m").ref(type_int).block1(op_plus_uconst(0));
    d.null_entry();
    for (int i = 0; i < 300; ++i) m.variable("v", s, op_addr(0x8000 + 4 * i));
    Converted c = convert_quickly(d);
    ASSERT_EQ(c.records.size(), 1u + 2 * 300);
    for (std::size_t i = 1; i < c.records.size(); i += 2) {
        expect_fields(c.records[i], {{"name", "v"}, {"kind", "STRUCT "}, {"struct_len", "4"}});
        expect_fields(c.records[i + 1], {{"name", "m"}, {"nest", "1"}, {"typen", "int"}, {"ident", "MEMBER"}});
    }
    EXPECT_EQ(c.records.back().at("location"), "0x0");
    EXPECT_EQ(c.records[c.records.size() - 2].at("location"), "0x84AC");
}

// A variable's location list that has no closing entry: it ends with
// ".debug_loc". Without trace output the first 48 entries are read; with
// it, all of them are traced.
TEST(ElfAdversarial, LocationListWithoutClosingEntry) {
    for (bool tracing : {false, true}) {
        Module m;
        DwarfBuilder& d = m.d;
        for (std::uint32_t i = 0; i < 200; ++i) d.loc_entry(4 * i, 4 * i + 4, op_reg(i % 16));
        const auto type_int = m.base("int", 4);
        for (int i = 0; i < 10; ++i)
            d.entry(A_VAR_LIST).string(std::string("v").append(std::to_string(i))).ref(type_int).data4(0);
        Converted c = convert_quickly(d, tracing);
        ASSERT_EQ(c.records.size(), 11u) << tracing;
        const StructRecord& last = c.records.back();
        expect_fields(last, {{"name", "v9"}, {"regn", "@(.0+FB)"}});
        ASSERT_EQ(last.floc.size(), 48u);
        EXPECT_EQ(last.floc[47], "47 0x10BC 0x10C0 0x5F 0 ");
        // Traced: each symbol's list is traced up to the section end.
        EXPECT_EQ(count_of(c.text(), "/[0x07C6] beginning"), tracing ? 11u : 0u);
    }
}

// 300 entries of a declaration with 50,000 attributes of a form that
// takes no bytes: each entry takes the first 256 attributes, not all.
TEST(ElfAdversarial, EntriesOfAHugeDeclarationTakeABoundedNumberOfAttributes) {
    DwarfBuilder d;
    std::vector<AttributeSpec> unknown{{DW_AT_name, DW_FORM_string}};
    unknown.resize(50001, {DW_AT_byte_size, 0x7F});
    d.declare(A_VAR_UNKNOWN, DW_TAG_variable, false, unknown);
    declare_common(d);
    d.begin_unit();
    d.entry(A_UNIT).string("a.c").addr(0x1000).addr(0x2000);
    for (int i = 0; i < 300; ++i) d.entry(A_VAR_UNKNOWN).string(std::string("v").append(std::to_string(i)));
    Converted c = convert_quickly(d);
    ASSERT_EQ(c.records.size(), 301u);
    expect_fields(c.records.back(), {{"name", "v299"}, {"typen", "void"}, {"ident", ""}, {"location", "0x0"}});
}

// Declarations of a variable (name only), 7 bytes each, one after another.
DwarfBuilder repeated_declarations(int count) {
    DwarfBuilder d;
    for (int i = 0; i < count; ++i) d.declare(1, DW_TAG_variable, false, {{DW_AT_name, DW_FORM_string}});
    d.end_abbrevs();
    return d;
}

// 3000 units that take turns among three declaration lists: each list is
// read once, and every unit's variable is written.
TEST(ElfAdversarial, UnitsComingBackToTheirDeclarationsReadThemOnce) {
    DwarfBuilder d = repeated_declarations(300);
    const std::uint32_t lists[] = {0, 7 * 100, 7 * 200};
    for (int i = 0; i < 3000; ++i) {
        d.begin_unit(lists[i % 3]);
        d.entry(1).string(std::string("v").append(std::to_string(i)));
        d.end_unit();
    }
    const auto start = std::chrono::steady_clock::now();
    Converted c = run_passes(d);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    ASSERT_EQ(c.records.size(), 3000u);
    EXPECT_EQ(c.records.back().at("name"), "v2999");
}

// 1000 units whose declarations begin one declaration further into the
// same list: read from each offset, the list would be read 500 times over.
// Without trace output the reading stops once 1 MB has been read (twice the
// section is less): the units before are written, the rest of
// ".debug_info" is given up.
TEST(ElfAdversarial, UnitsReadingIntoEachOthersDeclarationsAreBounded) {
    const int count = 1000;
    DwarfBuilder d = repeated_declarations(count);
    for (int i = 0; i < count; ++i) {
        d.begin_unit(static_cast<std::uint32_t>(7 * i));
        d.entry(1).string(std::string("v").append(std::to_string(i)));
        d.end_unit();
    }
    std::size_t units_read = 0;
    for (std::size_t read = 0; read <= (1u << 20); ++units_read) read += 7 * (count - units_read);
    const auto start = std::chrono::steady_clock::now();
    Converted c = run_passes(d);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    ASSERT_EQ(c.records.size(), units_read);
    EXPECT_EQ(c.records.back().at("name"), std::string("v").append(std::to_string(units_read - 1)));
}

// Blocks and strings whose lengths claim far more than the section holds:
// the value fails and the unit's walk ends there. What came before is
// written, and so is an entry that got its name before the bad value (with
// nothing where the value should be).
TEST(ElfAdversarial, HugeBlockLengthsAndUnendedStringsEndTheUnit) {
    struct Case {
        const char* what;
        std::function<void(DwarfBuilder&)> bad_entry;
        bool named;  // the bad entry's name comes before the bad value
    } cases[] = {
        {"block2 of 0xFFFF bytes", [](DwarfBuilder& d) { d.entry(A_VAR_BLOCK2).string("x").info.be16(0xFFFF).u8(3); },
         true},
        {"block4 of 4 GB", [](DwarfBuilder& d) { d.entry(A_VAR_BLOCK4).string("x").info.be32(0xFFFFFFFF).u8(3); },
         true},
        {"block4 of 2 GB", [](DwarfBuilder& d) { d.entry(A_VAR_BLOCK4).string("x").info.be32(0x80000000).u8(3); },
         true},
        {"block of 2^32-1 bytes", [](DwarfBuilder& d) { d.entry(A_VAR_BLOCK).string("x").info.uleb(0xFFFFFFFF).u8(3); },
         true},
        {"block length of 20 LEB128 groups",
         [](DwarfBuilder& d) { d.entry(A_VAR_BLOCK).string("x").info.fill(19, 0xFF).u8(0x7F); }, true},
        {"name to the section end", [](DwarfBuilder& d) { d.entry(A_VAR_BLOCK).info.text("unended"); }, false},
        {"entry code of 20 LEB128 groups", [](DwarfBuilder& d) { d.info.fill(20, 0x81); }, false},
    };
    for (const Case& k : cases) {
        DwarfBuilder d = module_with_extra_declarations();
        const auto type_int = static_cast<std::uint32_t>(d.entry_offset());
        d.entry(A_BASE).string("int").data1(4).data1(5);
        d.entry(A_VAR).string("before").flag(1).ref(type_int).block1(op_addr(0x8000));
        k.bad_entry(d);
        for (bool tracing : {false, true}) {
            Converted c = convert_quickly(d, tracing);
            ASSERT_EQ(c.records.size(), k.named ? 3u : 2u) << k.what;
            EXPECT_EQ(c.records[0].at("name"), "a.c") << k.what;
            expect_fields(c.records[1], {{"name", "before"}, {"location", "0x8000"}, {"typen", "int"}});
            if (k.named) expect_fields(c.records[2], {{"name", "x"}, {"location", "0x0"}, {"ident", ""}});
        }
    }
}

}  // namespace
}  // namespace kestrix::elf
