// Hostile IEEE-695 modules: each case must end well within a second (also
// in the sanitizer build), stay inside the input and write what its
// well-formed part describes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "support/conversion.h"
#include "support/ieee695_writer.h"
#include "support/struct_records.h"

namespace kestrix::testing {
namespace {

Conversion convert_quickly(const std::vector<std::uint8_t>& module, bool trace = false) {
    const auto start = std::chrono::steady_clock::now();
    Conversion out = convert_bytes(convert_ieee695, module, trace);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    return out;
}

// struct s { struct s inner; int n; }: the structure inside itself is
// applied but not expanded again.
TEST(IeeeAdversarial, StructureContainingItself) {
    Conversion out = convert_quickly(module_with(
        [](Ieee695Writer& m) { m.nn(0x101, "s").ty_struct(0x101, 4, {{"inner", 0x101, 0}, {"n", 16, 2}}); },
        [](Ieee695Writer& m) { m.global_variable(0x200, "v", 0x101, 0x400); }));
    auto r = parse_struct_records(out.symbol_file);
    ASSERT_EQ(r.size(), 3u);
    expect_fields(r[0], {{"name", "v"}, {"nest", "0"}, {"kind", "STRUCT "}, {"struct_len", "4"}});
    expect_fields(r[1], {{"name", "inner"}, {"nest", "1"}, {"kind", "STRUCT "}, {"struct_len", "4"},
                         {"location", "0x0"}, {"ident", "MEMBER"}});
    expect_fields(r[2], {{"name", "n"}, {"nest", "1"}, {"typen", "int"}, {"location", "0x2"}});
    EXPECT_EQ(out.symbols, 3u);
}

// 5000 typedefs, each of the next, then int: a chain applies at most 1024
// types, so this one is cut before its base type (and named "void").
TEST(IeeeAdversarial, VeryLongTypeChainIsCut) {
    Conversion out = convert_quickly(module_with(
        [](Ieee695Writer& m) {
            for (std::uint32_t i = 0; i < 5000; ++i) m.ty_typedef(0x101 + i, i == 4999 ? 16 : 0x102 + i);
        },
        [](Ieee695Writer& m) {
            for (std::uint32_t i = 0; i < 50; ++i) m.global_variable(0x200 + i, "deep", 0x101, 0x400 + 2 * i);
            m.global_variable(0x300, "shallow", 0x101 + 4000, 0x500);
        }));
    auto r = parse_struct_records(out.symbol_file);
    ASSERT_EQ(r.size(), 51u);
    expect_fields(r[0], {{"name", "deep"}, {"typen", "void"}, {"kind", "SIMPLE "}});
    expect_fields(r[50], {{"name", "shallow"}, {"typen", "int"}, {"one_byte", "2"}});
    std::string cut_lines;  // once for each of the 50 symbols; "shallow" reaches its base type
    for (int i = 0; i < 50; ++i) cut_lines += "Symbol deep cut: a type chain of more than 1024 types\n";
    EXPECT_EQ(out.console, cut_lines);
}

// Block sizes are traced only: sizes of 2^32 - 1 change nothing but the
// trace lines that show them.
std::vector<std::uint8_t> module_with_block_sizes(std::uint32_t size) {
    Ieee695Writer m;
    m.module_header("M16C", "sizes").debug_part();
    m.bb1("sizes.c", size).nn(0x101, "pair").ty_struct(0x101, 4, {{"a", 16, 0}, {"b", 16, 2}}).be();
    m.bb3("sizes", size).global_variable(0x201, "g", 0x101, 0x400);
    m.bb4("main", 16, 0x1000, size).auto_variable(0x202, "i", 16, -2);
    m.bb6("", 0, 0x1010, size).register_variable(0x203, "r", 16, 5).be(0x101F).be(0x10FF).be();
    m.bb10("crt0", "AS30", {}, size).bb11(1, 0x10, 0xF0000, 0x20, size).be(0).be();
    m.bb78("lib", {}, size).be().bb79("sym", size).be();
    m.bb5("sizes.c", {}, size).line(1, 3).address(1, 0x1000).be();
    m.module_end();
    return m.bytes;
}

TEST(IeeeAdversarial, HugeBlockSizesChangeNothingButTheirTrace) {
    const Conversion small = convert_quickly(module_with_block_sizes(0x20));
    const Conversion huge = convert_quickly(module_with_block_sizes(0xFFFFFFFF));
    EXPECT_TRUE(huge.ok);
    EXPECT_EQ(huge.symbol_file, small.symbol_file);
    EXPECT_EQ(huge.line_file, small.line_file);
    EXPECT_EQ(parse_struct_records(huge.symbol_file).size(), 6u);  // g, a, b, main, i, r
    EXPECT_EQ(huge.lines, 1u);
    const Conversion traced = convert_quickly(module_with_block_sizes(0xFFFFFFFF), true);
    EXPECT_NE(traced.symbol_file.find("/BlockSize[ffffffff] Func[main]"), std::string::npos);
    EXPECT_EQ(parse_struct_records(traced.symbol_file).size(), 6u);
}

// Names whose length field claims more than the input holds: the record,
// and the module block holding it, are cut off; the walk ends there, and
// the blocks before are written.
TEST(IeeeAdversarial, NameLengthsPastTheEndOfTheInput) {
    const std::vector<std::uint8_t> claims[] = {
        {0xDF, 0xFF, 0xFF, 'a', 'b'},  // 65535 characters
        {0xDE, 0xFF, 'a'},             // 255 characters
        {0x7F, 'a', 'b', 'c'},         // 127 characters
        {0xDF, 0xFF},                  // the length itself cut off
    };
    for (const auto& claim : claims) {
        Ieee695Writer m;
        m.module_header("M16C", "prog").debug_part();
        m.bb5("a.c").line(1, 4).address(1, 0x100).be();
        m.bb3("prog").global_variable(0x201, "g", 16, 0x800).be();
        m.bb3("cut").global_variable(0x202, "lost", 16, 0x802);
        m.raw({0xF0, 0x82, 0x02, 0x03});  // NN 0x203 and its name
        m.bytes.insert(m.bytes.end(), claim.begin(), claim.end());
        for (bool trace : {false, true}) {
            Conversion out = convert_quickly(m.bytes, trace);
            EXPECT_TRUE(out.ok);
            auto r = parse_struct_records(out.symbol_file);
            ASSERT_EQ(r.size(), 1u);
            expect_fields(r[0], {{"name", "g"}, {"location", "0x800"}});
            EXPECT_EQ(out.lines, 1u);
        }
    }
}

// A name of 5000 characters is kept to its first 1023.
TEST(IeeeAdversarial, LongNameIsCut) {
    const std::string name(5000, 'n');
    Conversion out = convert_quickly(
        module_with([](Ieee695Writer&) {}, [&](Ieee695Writer& m) { m.global_variable(0x200, name, 16, 0x400); }));
    auto r = parse_struct_records(out.symbol_file);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].at("name"), std::string(1023, 'n'));
}

}  // namespace
}  // namespace kestrix::testing
