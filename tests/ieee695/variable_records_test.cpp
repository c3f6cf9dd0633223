/*
 * Tests how the variable records of a module become struct records: statics, globals, locals
 * inside functions, labels, externals and tool versions, and how a malformed record ends that
 * record or the whole module block. Each test builds a module around the point type with
 * module_with, converts it, and reads the unprefixed records, or, when the conversion is traced,
 * searches the '/' trace lines. A variable of structure type expands its members beneath it, and
 * those members take the variable's function range.
 */
#include <gtest/gtest.h>

#include "output/output_files.h"
#include "support/conversion.h"
#include "support/ieee695_writer.h"
#include "support/struct_records.h"

namespace kestrix::testing {
namespace {

// The structure point (0x101).
void point_type(Ieee695Writer& m) { m.nn(0x101, "point").ty_struct(0x101, 4, {{"x", 16, 0}, {"y", 16, 2}}); }

TEST(IeeeVariable, StaticInAModuleGetsTheRangeOfItsFunctions) {
    Conversion out = convert_bytes(convert_ieee695, module_with(point_type, [](Ieee695Writer& m) {
        // Type 20 is long. A static at module level takes fstart from the first function's start,
        // 0x100, and fend from the last function's end, 0x2FF.
        m.static_variable(0x201, "total", 20, 0x900);
        m.bb4("f", 16, 0x100).be(0x1FF).bb4("g", 16, 0x200).be(0x2FF);
    }));
    auto r = parse_struct_records(out.symbol_file);
    // Three records: total, then the two functions.
    ASSERT_EQ(r.size(), 3u);
    expect_fields(r[0], {{"name", "total"}, {"ident", "LOCAL_S"}, {"location", "0x900"}, {"fstart", "0x100"},
                         {"fend", "0x2FF"}, {"typen", "long"}, {"one_byte", "4"}});
}

TEST(IeeeVariable, StaticInAModuleWithoutFunctionsIsTracedOnly) {
    Conversion out = convert_bytes(convert_ieee695,
        module_with(point_type, [](Ieee695Writer& m) { m.static_variable(0x201, "total", 20, 0x900); }), true);
    // With no functions the range stays at start 0xFFFFFFFF and end 0, and the static is only
    // traced, giving no record.
    EXPECT_NE(out.symbol_file.find("/BlockSize[40] Unit[prog] Start[0xFFFFFFFF] End[0x0]\n"
                               "/NN[0x201] static[total] TY[0x14] loc[0x900]\n"),
              std::string::npos)
        << out.symbol_file;
    EXPECT_TRUE(parse_struct_records(out.symbol_file).empty());
}

TEST(IeeeVariable, GlobalStructureWithItsMembersCountsThree) {
    Conversion out = convert_bytes(convert_ieee695, module_with(point_type, [](Ieee695Writer& m) {
                                       m.global_variable(0x201, "origin", 0x101, 0x420);
                                   }));
    // after_header drops the file's header so that all of the record text can be compared; each
    // record runs from its ': index' line to '='.
    EXPECT_EQ(after_header(out.symbol_file),
              ": index[0]\n"
              "+ nest[0]\n"
              "+ name[origin]\n"
              "+ location[0x420]\n"
              "+ typen[void]\n"
              "+ ident[VARIABLE]\n"
              "+ kind[STRUCT ]\n"
              "+ fstart[0x0]\n"
              "+ fend[0x0]\n"
              "+ one_byte[0]\n"
              "+ total_byte[0]\n"
              "+ struct_len[4]\n"
              "=\n"
              ": index[1]\n"
              "+ nest[1]\n"
              "+ name[x]\n"
              "+ location[0x0]\n"
              "+ typen[int]\n"
              "+ ident[MEMBER]\n"
              "+ kind[SIMPLE ]\n"
              "+ fstart[0x0]\n"
              "+ fend[0x0]\n"
              "+ one_byte[2]\n"
              "+ total_byte[2]\n"
              "=\n"
              ": index[2]\n"
              "+ nest[1]\n"
              "+ name[y]\n"
              "+ location[0x2]\n"
              "+ typen[int]\n"
              "+ ident[MEMBER]\n"
              "+ kind[SIMPLE ]\n"
              "+ fstart[0x0]\n"
              "+ fend[0x0]\n"
              "+ one_byte[2]\n"
              "+ total_byte[2]\n"
              "=\n");
    // One symbol for each of the three records.
    EXPECT_EQ(out.symbols, 3u);
}

TEST(IeeeVariable, LocalStructureMembersTakeItsRange) {
    Conversion out = convert_bytes(convert_ieee695, module_with(point_type, [](Ieee695Writer& m) {
                                       // p sits at frame offset -4, which regn gives as @(.-4+FB);
                                       // its members carry the function's range 0x100..0x1FF but
                                       // no regn of their own.
                                       m.bb4("f", 16, 0x100).auto_variable(0x201, "p", 0x101, -4).be(0x1FF);
                                   }));
    auto r = parse_struct_records(out.symbol_file);
    ASSERT_EQ(r.size(), 4u);
    expect_fields(r[1], {{"name", "p"}, {"fstart", "0x100"}, {"fend", "0x1FF"}, {"regn", "@(.-4+FB)"}});
    expect_fields(r[2], {{"name", "x"}, {"fstart", "0x100"}, {"fend", "0x1FF"}});
    EXPECT_FALSE(r[2].has("regn"));
    expect_fields(r[3], {{"name", "y"}, {"fstart", "0x100"}, {"fend", "0x1FF"}});
}

TEST(IeeeVariable, LabelsWithTheirFlag) {
    Conversion out = convert_bytes(convert_ieee695, module_with(point_type, [](Ieee695Writer& m) {
        // Only _start, with type 15 (void) and flag 1, becomes a record; _local has flag 0 and
        // _typed has type 16, so both are only traced.
        m.label(0x201, "_start", 15, 1, 0x80);
        m.label(0x202, "_local", 15, 0, 0x90);
        m.label(0x203, "_typed", 16, 1, 0xA0);
    }),
                                                   true);
    auto r = parse_struct_records(out.symbol_file);
    ASSERT_EQ(r.size(), 1u);
    expect_fields(r[0], {{"name", "_start"}, {"ident", "LABEL"}, {"typen", "void"}, {"location", "0x80"},
                         {"kind", "SIMPLE "}, {"one_byte", "0"}});
    EXPECT_NE(out.symbol_file.find("/NN[0x202] label[_local] Lflg[0xF] loc[0x90]\n"
                               "/NN[0x203] label[_typed] Lflg[0x10] loc[0xA0]\n"),
              std::string::npos);
}

TEST(IeeeVariable, ExternalsAreTracedOnly) {
    Conversion out = convert_bytes(convert_ieee695, module_with(point_type, [](Ieee695Writer& m) {
        // The external function and variable are traced as Fextrn and Vextrn but give no record,
        // so after is the only record.
        m.extern_function(0x201, "printf", 16).extern_variable(0x202, "errno", 16);
        m.global_variable(0x203, "after", 16, 0x10);
    }),
                                                   true);
    EXPECT_NE(out.symbol_file.find("/NN[0x201] Fextrn[printf] TY[0x10]\n/NN[0x202] Vextrn[errno] TY[0x10]\n"
                               "/NN[0x203] global[after] TY[0x10] loc[0x10]\n: index[0]\n"),
              std::string::npos)
        << out.symbol_file;
    EXPECT_EQ(parse_struct_records(out.symbol_file).size(), 1u);
}

TEST(IeeeVariable, UnknownAttributeEndsTheRecordAfterItsByte) {
    // The next record is read as usual...
    Conversion out = convert_bytes(convert_ieee695, module_with(point_type, [](Ieee695Writer& m) {
        // Attribute 9 is one the converter does not know.
        m.variable_head(0x201, "odd", 16, 9).global_variable(0x202, "after", 16, 0x10);
    }));
    auto r = parse_struct_records(out.symbol_file);
    ASSERT_EQ(r.size(), 1u);
    expect_fields(r[0], {{"name", "after"}});
    // ...but a field of the unknown attribute is read as a code and ends
    // the module block.
    out = convert_bytes(convert_ieee695, module_with(point_type, [](Ieee695Writer& m) {
        m.variable_head(0x201, "odd", 16, 9).number(3).global_variable(0x202, "after", 16, 0x10);
    }));
    EXPECT_TRUE(parse_struct_records(out.symbol_file).empty());
}

TEST(IeeeVariable, MissingAtnOrAsnEndsTheRecord) {
    Conversion out = convert_bytes(convert_ieee695, module_with(point_type, [](Ieee695Writer& m) {
        m.nn(0x201, "lonely").global_variable(0x202, "after", 16, 0x10);  // the NN code of "after" ends it
    }));
    EXPECT_TRUE(parse_struct_records(out.symbol_file).empty());  // the rest of "after" ended the block
    out = convert_bytes(convert_ieee695, module_with(point_type, [](Ieee695Writer& m) {
        m.variable_head(0x201, "g", 16, 8).global_variable(0x202, "after", 16, 0x10);  // NN where ASN belongs
    }),
                                 true);
    // g is never traced as a global, because its record ended at the NN.
    EXPECT_EQ(out.symbol_file.find("global[g]"), std::string::npos);
}

TEST(IeeeVariable, ToolVersionIsTracedOnceInTheOutputPass) {
    Conversion out = convert_bytes(convert_ieee695, module_with(point_type, [](Ieee695Writer& m) {
        // The tool version is traced only once, although the module is read more than once.
        m.tool_version(0x201, "NC30 V.5.00");
        m.bb4("f", 16, 0x100).be(0x1FF);
    }),
                                                   true);
    const std::string line = "/NN[0x201] ToolVersion[NC30 V.5.00]\n";
    const std::size_t at = out.symbol_file.find(line);
    ASSERT_NE(at, std::string::npos) << out.symbol_file;
    // A second search from just past the first match must fail.
    EXPECT_EQ(out.symbol_file.find(line, at + 1), std::string::npos);
    EXPECT_EQ(parse_struct_records(out.symbol_file).size(), 1u);  // the function after it is read in step
}

TEST(IeeeVariable, NameAndNumberEncodingsInTheWrongPlace) {
    // A long name where the type index stands is passed over and reads as
    // type 0; a number where the name stands gives an empty name, which
    // reads as a version sequence.
    Conversion out = convert_bytes(convert_ieee695, module_with(point_type, [](Ieee695Writer& m) {
        m.raw({0xF0}).number(0x201).name("v").raw({0xF1, 0xCE}).number(0x201);
        m.raw({0xDE, 0x03, 'a', 'b', 'c', 0x08}).address(0x201, 0x40);
        m.global_variable(0x202, "after", 16, 0x10);
    }));
    auto r = parse_struct_records(out.symbol_file);
    ASSERT_EQ(r.size(), 2u);
    // v is read with type 0, which gives typen void, and takes location 0x40 from the address
    // record.
    expect_fields(r[0], {{"name", "v"}, {"typen", "void"}, {"location", "0x40"}});
    expect_fields(r[1], {{"name", "after"}});

    out = convert_bytes(convert_ieee695, module_with(point_type, [](Ieee695Writer& m) {
        // Here a number stands where the name belongs.
        m.raw({0xF0}).number(0x201).number(0x4142).raw({0xF1, 0xCE}).number(0x201).raw({0x00, 0x32, 0x00, 0x01});
        m.raw({0xF1, 0xCE}).number(0x201).raw({0x00}).raw({0xE2, 0xCE}).number(0).number(0);
        m.global_variable(0x202, "after", 16, 0x10);
    }));
    r = parse_struct_records(out.symbol_file);
    // Only after is recorded; the variable with no name gives no record.
    ASSERT_EQ(r.size(), 1u);
    expect_fields(r[0], {{"name", "after"}});
}

}  // namespace
}  // namespace kestrix::testing
