/*
 * Tests how the IEEE-695 converter turns the type records in a module's BB1 block into struct
 * records for a variable of that type. Each test builds a module with Ieee695Writer, converts it
 * with convert_bytes and reads the symbol file back with parse_struct_records, checking single
 * fields with expect_fields. When the conversion is traced, the symbol file also holds
 * '/'-prefixed trace lines and traced copies of records, which parse_struct_records reads when
 * given the '/' prefix. The tests cover predefined and unknown indexes, pointers, many-dimensional
 * arrays, bit fields, typedef chains, function and enum traces, and types that reach themselves,
 * where expansion must stop at a bounded depth or entry count.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "support/conversion.h"
#include "support/ieee695_writer.h"
#include "support/struct_records.h"

namespace kestrix::testing {
namespace {

// A module with the types of `types` in its BB1 block and, in its BB3
// block, a global variable v at 0x400 of type `type`.
std::vector<std::uint8_t> global_of_type(const Ieee695Part& types, std::uint32_t type) {
    // The lambda writes only the one global record, naming v with index 0x200 and placing it at
    // 0x400, which the tests read back as location 0x400.
    return module_with(types, [type](Ieee695Writer& m) { m.global_variable(0x200, "v", type, 0x400); });
}

// The records of v; the conversion must take well under a second, whatever
// the types.
std::vector<StructRecord> records_of(const Ieee695Part& types, std::uint32_t type) {
    // The timing covers building and converting the module, so a type graph that blows expansion
    // up (a cycle or doubling) fails the one-second bound once the conversion returns.
    const auto start = std::chrono::steady_clock::now();
    const Conversion out = convert_bytes(convert_ieee695, global_of_type(types, type));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    // With no prefix, only the variable's own records are parsed, not the traced copies.
    return parse_struct_records(out.symbol_file);
}

// The 16 in each member is type index 16, which reads as int; point is 4 bytes with x at offset 0
// and y at offset 2.
TEST(IeeeTypes, StructPointTracedDumpedAndExpanded) {
    Conversion out = convert_bytes(convert_ieee695,
        global_of_type([](Ieee695Writer& m) { m.nn(0x101, "point").ty_struct(0x101, 4, {{"x", 16, 0}, {"y", 16, 2}}); },
                       0x101),
        true);
    // Trace lines, then the type's commented records.
    EXPECT_NE(out.symbol_file.find("/TY[0x101] struct[point] NN[0x101] Size[4]\n"
                               "/----------ele[x] off[0x0] TY[0x10]\n"
                               "/----------ele[y] off[0x2] TY[0x10]\n"
                               "/: index[0]\n"
                               "/+ nest[0]\n"
                               "/+ name[point]\n"
                               "/+ location[0x0]\n"
                               "/+ typen[void]\n"
                               "/+ ident[]\n"
                               "/+ kind[STRUCT ]\n"
                               "/+ fstart[0x0]\n"
                               "/+ fend[0x0]\n"
                               "/+ one_byte[0]\n"
                               "/+ total_byte[0]\n"
                               "/+ struct_len[4]\n"
                               "/=\n"
                               "/: index[1]\n"),
              std::string::npos)
        << out.symbol_file;
    // The '/' prefix selects the traced copies: the struct, then x and y, with each member's
    // offset as its location.
    auto traced = parse_struct_records(out.symbol_file, "/");
    ASSERT_EQ(traced.size(), 3u);
    expect_fields(traced[2], {{"nest", "1"}, {"name", "y"}, {"location", "0x2"}, {"ident", "MEMBER"}});

    // The variable's own records: v stays at nest 0 and takes the struct's kind and length, while
    // its members sit at nest 1.
    auto r = parse_struct_records(out.symbol_file);
    ASSERT_EQ(r.size(), 3u);
    // A structure's record keeps one_byte at 0 and gives its 4 bytes in struct_len.
    expect_fields(r[0], {{"index", "0"}, {"name", "v"}, {"location", "0x400"}, {"typen", "void"},
                         {"ident", "VARIABLE"}, {"kind", "STRUCT "}, {"struct_len", "4"}, {"one_byte", "0"}});
    expect_fields(r[1], {{"index", "1"}, {"nest", "1"}, {"name", "x"}, {"location", "0x0"}, {"typen", "int"},
                         {"ident", "MEMBER"}, {"kind", "SIMPLE "}, {"one_byte", "2"}, {"total_byte", "2"}});
    expect_fields(r[2], {{"index", "2"}, {"nest", "1"}, {"name", "y"}, {"location", "0x2"}, {"typen", "int"}});
    // Three for the traced type, three for the variable.
    EXPECT_EQ(out.symbols, 6u);
    // The traced copies are on the console too; the variable's records are not.
    EXPECT_NE(out.console.find("/+ struct_len[4]\n"), std::string::npos);
    // Only the traced copies reach the console, so v's name line must not be there.
    EXPECT_EQ(out.console.find("+ name[v]"), std::string::npos);
}

// Type 19 is char, yet each pointer records its own size and not char's one byte.
TEST(IeeeTypes, PointersTakeTheirOwnSize) {
    auto o = records_of([](Ieee695Writer& m) { m.ty_pointer16(0x101, 19); }, 0x101);
    ASSERT_EQ(o.size(), 1u);
    expect_fields(o[0], {{"kind", "POINTER "}, {"typen", "char"}, {"one_byte", "2"}, {"total_byte", "2"}});
    // A 24-bit pointer is recorded as 4 bytes.
    auto p = records_of([](Ieee695Writer& m) { m.ty_pointer24(0x101, 19); }, 0x101);
    ASSERT_EQ(p.size(), 1u);
    expect_fields(p[0], {{"kind", "POINTER "}, {"typen", "char"}, {"one_byte", "4"}, {"total_byte", "4"}});
}

// 0x101 is an array of Ulong (type 7) with bound 3 and 0x102 an array of 0x101 with bound 9, so
// ele gives 2 dimensions of 10 and 4 elements, outer first; total_byte is 10 × 4 × 4 bytes = 160.
TEST(IeeeTypes, ArrayOfArraysRecordsDimensionsOutermostFirst) {
    auto r = records_of([](Ieee695Writer& m) { m.ty_array(0x101, 7, 3).ty_array(0x102, 0x101, 9); }, 0x102);
    ASSERT_EQ(r.size(), 1u);
    expect_fields(r[0], {{"kind", "ARRAY "}, {"ele", "2 10 4 0 0 0 0"}, {"typen", "Ulong"}, {"one_byte", "4"},
                         {"total_byte", "160"}});
}

TEST(IeeeTypes, MoreThanSixDimensionsFoldIntoTheSixth) {
    // char a[2][3][4][5][6][7][8]: laid out like [2][3][4][5][6][56].
    auto r = records_of(
        [](Ieee695Writer& m) {
            std::uint32_t inner = 3;
            // Built innermost first: 0x107 holds 8 Uchar (type 3), and each lower index holds
            // count elements of the index above, down to 0x101, whose 2 elements are the outermost
            // dimension.
            for (std::uint32_t count = 8, index = 0x107; count >= 2; --count, --index) {
                m.ty_array(index, inner, count - 1);
                inner = index;
            }
        },
        0x101);
    ASSERT_EQ(r.size(), 1u);
    // The dimension count stays at 6 and the sixth takes 7 × 8 = 56, so total_byte is 2 × 3 × 4 ×
    // 5 × 6 × 56 = 40320 one-byte elements.
    expect_fields(r[0], {{"ele", "6 2 3 4 5 6 56"}, {"typen", "Uchar"}, {"one_byte", "1"}, {"total_byte", "40320"}});
}

TEST(IeeeTypes, BitFieldOffsetsBecomeStorageUnitAndBitOffset) {
    // base is the type under the bit field and bit_offset the member's offset in bits from the
    // start of the struct; location and bit_off are what the record must show, for example 29 bits
    // over a 16-bit unit: 29 / 16 = 1 unit, so byte 2, and 29 - 16 = 13 = 0xD.
    struct Case {
        std::uint32_t base;
        std::uint32_t bit_offset;
        const char* location;
        const char* bit_off;
    } cases[] = {
        {18, 17, "0x2", "0x1"},   // 16-bit unit: bit 1 of the unit at byte 2
        {18, 29, "0x2", "0xD"},   // bit 13 of the unit at byte 2
        {7, 29, "0x0", "0x1D"},   // 32-bit unit at byte 0
        // An underlying type of unknown size: the unit is taken as one byte.
        {0x999, 29, "0x3", "0x5"},
    };
    for (const Case& c : cases) {
        auto r = records_of(
            [&](Ieee695Writer& m) {
                // Bit type 0x101 is 3 bits wide over base, and the 4-byte struct flags holds it as
                // its only member f.
                m.ty_bit(0x101, 3, c.base).nn(0x102, "flags").ty_struct(0x102, 4, {{"f", 0x101, c.bit_offset}});
            },
            0x102);
        // Two records: v as the struct, then f beneath it.
        ASSERT_EQ(r.size(), 2u);
        expect_fields(r[1], {{"name", "f"}, {"kind", "BIT "}, {"bit_size", "0x3"}, {"location", c.location},
                             {"bit_off", c.bit_off}});
        EXPECT_FALSE(r[1].has("one_byte"));  // bit fields show their bits instead
    }
}

TEST(IeeeTypes, TypedefChainResolvesToThePredefinedType) {
    // count names word, and word names index 16, so v resolves through both typedefs to int.
    auto r = records_of([](Ieee695Writer& m) { m.nn(0x101, "word").ty_typedef(0x101, 16).nn(0x102, "count").ty_typedef(0x102, 0x101); },
                        0x102);
    ASSERT_EQ(r.size(), 1u);
    expect_fields(r[0], {{"typen", "int"}, {"kind", "SIMPLE "}, {"one_byte", "2"}, {"total_byte", "2"}});
}

TEST(IeeeTypes, EarliestTypeWithAnIndexWins) {
    // Both definitions use index 0x101; the 16-bit one, written first, is used, so one_byte is 2
    // and not 4.
    auto r = records_of([](Ieee695Writer& m) { m.ty_pointer16(0x101, 16).ty_pointer24(0x101, 16); }, 0x101);
    ASSERT_EQ(r.size(), 1u);
    expect_fields(r[0], {{"one_byte", "2"}});
}

// With no types in BB1, each index is resolved without a type record: predefined ones take fixed
// names and sizes, while 1 and 0x300 read as void of size 0.
TEST(IeeeTypes, UnknownAndPredefinedIndexes) {
    struct Case {
        std::uint32_t type;
        const char* typen;
        const char* one_byte;
    } cases[] = {
        {3, "Uchar", "1"},  {5, "Ushort", "2"}, {7, "Ulong", "4"},  {10, "float", "4"},  {11, "double", "8"},
        {15, "void", "0"},  {16, "int", "2"},   {18, "Uint", "2"},  {19, "char", "1"},   {20, "long", "4"},
        {23, "short", "2"}, {26, "double", "8"}, {1, "void", "0"},  {0x300, "void", "0"},
    };
    for (const Case& c : cases) {
        auto r = records_of([](Ieee695Writer&) {}, c.type);
        ASSERT_EQ(r.size(), 1u);
        expect_fields(r[0], {{"typen", c.typen}, {"one_byte", c.one_byte}});
    }
}

TEST(IeeeTypes, FunctionTypeTraceAndTooManyParameters) {
    Ieee695Writer m;
    m.module_header("M16C", "prog").debug_part();
    // 0x101 is a function returning int whose two parameters are int and 0x101, its own index.
    m.bb1("prog.c").ty_function(0x101, 16, 2, {16, 0x101});
    // 0x102 claims 300 parameters and lists none; the raw bytes stand where its parameters would
    // be read.
    m.ty_function(0x102, 16, 300, {}).raw({0x10, 0x10, 0x00}).be();  // its parameters end the block
    m.bb3("prog").global_variable(0x200, "v", 16, 0x400).be();
    Conversion out = convert_bytes(convert_ieee695, m.bytes, true);
    // Trace from the first /TY line onward: 0x101 gives each parameter its own ele line, while
    // 0x102 shows argc[300] and no ele lines.
    EXPECT_EQ(after_header(out.symbol_file).substr(after_header(out.symbol_file).find("/TY")),
              "/TY[0x101] function NN[0x0] argc[2],Type[0x10]\n"
              "/----------ele[1] TY[0x10]\n"
              "/----------ele[2] TY[0x101]\n"
              "/TY[0x102] function NN[0x0] argc[300],Type[0x10]\n");
    // Each dump of a function type counts its one unnamed entry.
    EXPECT_EQ(out.symbols, 2u);
}

TEST(IeeeTypes, TraceLinesOfTheOtherLetters) {
    Ieee695Writer m;
    m.module_header("M16C", "prog").debug_part();
    m.bb1("prog.c");
    // 0x102 points to the pointer 0x101; the enum color has values 0 and 0x81.
    m.ty_pointer16(0x101, 16).ty_pointer24(0x102, 0x101).nn(0x103, "color").ty_enum(0x103, {{"red", 0}, {"blue", 0x81}});
    m.ty_array(0x104, 0x101, 4).ty_bit(0x105, 3, 18).ty_void(0x106).nn(0x107, "pair");
    // 'q' is a letter the converter does not know, so it leaves no trace line.
    m.ty_union(0x107, 2, {{"a", 19, 0}}).ty(0x108, 'q').be();
    Conversion out = convert_bytes(convert_ieee695, m.bytes, true);
    const std::string sym = after_header(out.symbol_file);
    auto traced = parse_struct_records(out.symbol_file, "/");
    ASSERT_EQ(traced.size(), 2u);  // only the union's tag names an entry
    expect_fields(traced[0], {{"name", "pair"}, {"kind", "STRUCT "}, {"struct_len", "2"}});
    std::string trace;
    // Keeps only the /TY and /--- lines, in order, so other traced output between them does not
    // affect the comparison.
    for (std::size_t at = 0; at < sym.size();) {
        std::size_t end = sym.find('\n', at);
        std::string line = sym.substr(at, end - at + 1);
        if (line.rfind("/TY", 0) == 0 || line.rfind("/---", 0) == 0) trace += line;
        at = end + 1;
    }
    // Bound 4 shows as array[5], and the bit base 18 and member type 19 show in hex as 0x12 and
    // 0x13.
    EXPECT_EQ(trace,
              "/TY[0x101] pointer(16) NN[0x0] Type[0x10]\n"
              "/TY[0x102] pointer(24) NN[0x0] Type[0x101]\n"
              "/TY[0x103] enum[color] NN[0x103]\n"
              "/----------ele[red] val[0x0]\n"
              "/----------ele[blue] val[0x81]\n"
              "/TY[0x104] array[5] NN[0x0] Type[0x101]\n"
              "/TY[0x105] bit[3] NN[0x0] Type[0x12]\n"
              "/TY[0x106] void NN[0x0]\n"
              "/TY[0x107] union[pair] NN[0x107] Size[2]\n"
              "/----------ele[a] off[0x0] TY[0x13]\n");
    // Dumped: O (base 16), Z (always), g (base 18), U (two entries); not
    // P (base 0x101), N, v or the unknown letter.
    EXPECT_EQ(out.symbols, 5u);
    // Untraced, the type records are not dumped; the module has no variable, so nothing is
    // counted.
    EXPECT_EQ(convert_bytes(convert_ieee695, m.bytes, false).symbols, 0u);
}

// Types that reach themselves.

TEST(IeeeTypes, LinkedListNodeIsExpandedOnceBeneathItself) {
    auto r = records_of(
        [](Ieee695Writer& m) {
            // struct node { int val; node *next; } of 6 bytes, with next a 24-bit pointer (0x102)
            // back to node.
            m.nn(0x101, "node").ty_struct(0x101, 6, {{"val", 16, 0}, {"next", 0x102, 2}}).ty_pointer24(0x102, 0x101);
        },
        0x101);
    ASSERT_EQ(r.size(), 3u);
    expect_fields(r[0], {{"name", "v"}, {"kind", "STRUCT "}, {"struct_len", "6"}});
    expect_fields(r[1], {{"name", "val"}, {"nest", "1"}, {"typen", "int"}});
    // next takes its target's kind and length, yet node's members are not expanded again beneath
    // it, so there are three records; one_byte 4 is the pointer's own size.
    expect_fields(r[2], {{"name", "next"}, {"nest", "1"}, {"kind", "POINTER STRUCT "}, {"struct_len", "6"},
                         {"typen", "void"}, {"one_byte", "4"}, {"location", "0x2"}});
}

TEST(IeeeTypes, MutuallyReferringStructuresStopBeneathThemselves) {
    auto r = records_of(
        [](Ieee695Writer& m) {
            // a holds to_b, a pointer to b, and b holds to_a, a pointer back to a.
            m.nn(0x101, "a").ty_struct(0x101, 2, {{"to_b", 0x103, 0}});
            m.nn(0x102, "b").ty_struct(0x102, 2, {{"to_a", 0x104, 0}});
            m.ty_pointer16(0x103, 0x102).ty_pointer16(0x104, 0x101);
        },
        0x101);
    // b's member to_a is expanded beneath to_b at nest 2, but a, which is being expanded already,
    // is not expanded again beneath to_a.
    ASSERT_EQ(r.size(), 3u);
    expect_fields(r[1], {{"name", "to_b"}, {"nest", "1"}, {"kind", "POINTER STRUCT "}});
    expect_fields(r[2], {{"name", "to_a"}, {"nest", "2"}, {"kind", "POINTER STRUCT "}});
}

TEST(IeeeTypes, SameStructureSideBySideIsExpandedEachTime) {
    auto r = records_of(
        [](Ieee695Writer& m) {
            m.nn(0x101, "point").ty_struct(0x101, 4, {{"x", 16, 0}, {"y", 16, 2}});
            m.nn(0x102, "line").ty_struct(0x102, 8, {{"from", 0x101, 0}, {"to", 0x101, 4}});
        },
        0x102);
    // Neither point is inside the other, so each is expanded with its own x and y: seven records
    // in all.
    ASSERT_EQ(r.size(), 7u);
    const char* names[] = {"v", "from", "x", "y", "to", "x", "y"};
    const char* nests[] = {"0", "1", "2", "2", "1", "2", "2"};
    for (std::size_t i = 0; i < r.size(); ++i) expect_fields(r[i], {{"name", names[i]}, {"nest", nests[i]}});
    // The second point keeps its offset 4 within line as its location.
    expect_fields(r[4], {{"location", "0x4"}, {"kind", "STRUCT "}, {"struct_len", "4"}});
}

TEST(IeeeTypes, ChainOfBaseTypesStopsBeforeATypeItApplied) {
    // typedef a -> typedef b -> a: both applied once, then "void".
    auto r = records_of([](Ieee695Writer& m) { m.ty_typedef(0x101, 0x102).ty_typedef(0x102, 0x101); }, 0x101);
    ASSERT_EQ(r.size(), 1u);
    // Once the chain reaches 0x101 again nothing is left to apply, giving void of size 0.
    expect_fields(r[0], {{"typen", "void"}, {"kind", "SIMPLE "}, {"one_byte", "0"}});
    // A pointer to itself.
    r = records_of([](Ieee695Writer& m) { m.ty_pointer16(0x101, 0x101); }, 0x101);
    ASSERT_EQ(r.size(), 1u);
    expect_fields(r[0], {{"typen", "void"}, {"kind", "POINTER "}, {"one_byte", "2"}});
    // An array of itself records its dimension once.
    r = records_of([](Ieee695Writer& m) { m.ty_array(0x101, 0x101, 2); }, 0x101);
    ASSERT_EQ(r.size(), 1u);
    // One dimension of 3 elements (bound 2), and the element type is void once 0x101 is met again.
    expect_fields(r[0], {{"kind", "ARRAY "}, {"ele", "1 3 0 0 0 0 0"}, {"typen", "void"}});
}

TEST(IeeeTypes, StructureExpandedThroughItsOwnTypedefIsAppliedWithoutMembers) {
    // struct s { s_t *self; int n; } with typedef s_t -> struct s.
    auto r = records_of(
        [](Ieee695Writer& m) {
            m.nn(0x101, "s").ty_struct(0x101, 4, {{"self", 0x103, 0}, {"n", 16, 2}});
            m.nn(0x102, "s_t").ty_typedef(0x102, 0x101).ty_pointer16(0x103, 0x102);
        },
        0x102);
    // s is expanded for v through s_t; self points through s_t back to s, which gives self its
    // kind and length without its members, so only n follows.
    ASSERT_EQ(r.size(), 3u);
    expect_fields(r[0], {{"name", "v"}, {"kind", "STRUCT "}});
    expect_fields(r[1], {{"name", "self"}, {"kind", "POINTER STRUCT "}, {"struct_len", "4"}});
    expect_fields(r[2], {{"name", "n"}, {"nest", "1"}});
}

TEST(IeeeTypes, DeepStructureNestingIsBounded) {
    // 400 structures, each holding the next: expansion stops at a bounded
    // depth instead of recursing without limit.
    Conversion out = convert_bytes(convert_ieee695, global_of_type(
        [](Ieee695Writer& m) {
            // Structure i holds one member of structure i + 1, each 2 bytes.
            for (std::uint32_t i = 0; i < 400; ++i) m.ty_struct(0x101 + i, 2, {{"m", 0x102 + i, 0}});
        },
        0x101));
    auto r = parse_struct_records(out.symbol_file);
    ASSERT_FALSE(r.empty());
    // The depth limit stops expansion well short of 400 nested records.
    EXPECT_LE(r.size(), 300u);
    // The last record written is still a structure, the one at which nesting was cut.
    expect_fields(r.back(), {{"kind", "STRUCT "}});
    // The depth limit is 256, and the message names the symbol that was cut.
    EXPECT_EQ(out.console, "Symbol v cut: structures nested more than 256 deep\n");
}

TEST(IeeeTypes, DoublingStructuresAreCutAtTheEntryLimit) {
    // Each level holds two of the next: 2^40 members if nothing stopped it.
    Conversion out = convert_bytes(convert_ieee695, global_of_type(
        [](Ieee695Writer& m) {
            // Each 4-byte struct holds l at 0 and r at 2, both of the next struct, so each level
            // doubles the member count.
            for (std::uint32_t i = 0; i < 40; ++i) m.ty_struct(0x101 + i, 4, {{"l", 0x102 + i, 0}, {"r", 0x102 + i, 2}});
        },
        0x101));
    // The count stops at exactly the limit of 65536.
    EXPECT_EQ(out.symbols, 65536u);
    EXPECT_EQ(out.console, "Symbol v cut: more than 65536 entries\n");  // once, though many members are left out
}

}  // namespace
}  // namespace kestrix::testing
