/*
 * Checks how IEEE-695 function blocks (BB4) and local blocks (BB6) become symbol records: the
 * function's own PROGRAM record, auto and register variables with their frame or register
 * location, named and unnamed nested blocks, and the address ranges they hand to their contents
 * and to the enclosing module block. Most tests build a module with module_with, pairing
 * function_type for the type part with a body, then parse the struct records. The rest check the
 * trace, speed and cap for deep nesting, and a block cut short by the end of the input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "output/output_files.h"
#include "support/conversion.h"
#include "support/ieee695_writer.h"
#include "support/struct_records.h"

namespace kestrix::testing {
namespace {

// Type 0x101: a function returning int.
void function_type(Ieee695Writer& m) { m.ty_function(0x101, 16, 0, {}); }

// The auto variable at frame offset -2 takes main's range as fstart and fend, while main's own are
// 0x0. Its place is given by regn @(.-2+FB), regcode, regop1 and floc, and location stays 0x0.
TEST(IeeeFunctionBlock, MainWithAnAutoVariable) {
    Conversion out = convert_bytes(convert_ieee695, module_with(function_type, [](Ieee695Writer& m) {
        m.bb4("main", 0x101, 0x100).auto_variable(0x201, "i", 16, -2).be(0x1FF);
    }));
    EXPECT_EQ(after_header(out.symbol_file),
              ": index[0]\n"
              "+ nest[0]\n"
              "+ name[main]\n"
              "+ location[0x100]\n"
              "+ typen[int]\n"
              "+ ident[PROGRAM]\n"
              "+ kind[SIMPLE ]\n"
              "+ fstart[0x0]\n"
              "+ fend[0x0]\n"
              "+ one_byte[2]\n"
              "+ total_byte[2]\n"
              "=\n"
              ": index[0]\n"
              "+ nest[0]\n"
              "+ name[i]\n"
              "+ location[0x0]\n"
              "+ typen[int]\n"
              "+ ident[LOCAL_F]\n"
              "+ kind[SIMPLE ]\n"
              "+ fstart[0x100]\n"
              "+ fend[0x1FF]\n"
              "+ one_byte[2]\n"
              "+ total_byte[2]\n"
              "+ regn[@(.-2+FB)]\n"
              "+ regcode[0x100B]\n"
              "+ regop1[-2]\n"
              "+ regop2[0]\n"
              "+ floc[0 0x100 0x1FF 0x100B 0 ]\n"
              "=\n");
    EXPECT_EQ(out.symbols, 2u);
}

TEST(IeeeFunctionBlock, TraceOfTheBlockAndItsEnd) {
    Conversion out = convert_bytes(convert_ieee695, module_with(function_type, [](Ieee695Writer& m) {
        m.bb4("main", 0x101, 0x100).auto_variable(0x201, "i", 16, -2).auto_variable(0x202, "j", 16, 0).be(0x1FF);
    }),
                                                   true);
    const std::string sym = out.symbol_file;
    // The BB3 header traces Start and End equal to its one function's range, 0x100 to 0x1FF.
    const std::size_t bb3 = sym.find("/<<<<<<<<<< IEEE-695 BB3 Information >>>>>>>>>>\n"
                                     "/BlockSize[40] Unit[prog] Start[0x100] End[0x1FF]\n"
                                     "/<<<<<<<<<< IEEE-695 BB4 Information >>>>>>>>>>\n"
                                     "/BlockSize[30] Func[main] Start[0x100] End[0x1FF] TY[0x101]\n"
                                     ": index[0]\n");
    ASSERT_NE(bb3, std::string::npos) << sym;
    // stack[0xFFFFFFFE] is the offset -2 traced as an unsigned 32-bit value; the search starts at
    // the BB3 trace so it matches the one inside this module block.
    EXPECT_NE(sym.find("=\n/NN[0x201] auto[i] TY[0x10] stack[0xFFFFFFFE]\n: index[0]\n", bb3), std::string::npos);
    // An auto variable at frame offset 0 is traced and gets no record.
    EXPECT_TRUE(sym.ends_with("=\n/NN[0x202] auto[j] TY[0x10] stack[0x0]\n/BB4 BlockEnd[0x1FF]\n")) << sym;
    // Each block is traced once although it is read twice.
    EXPECT_EQ(sym.find("BB4 Information", sym.find("BB4 Information") + 1), std::string::npos);
}

TEST(IeeeFunctionBlock, RegisterVariables) {
    struct Case {
        std::uint32_t reg;
        const char* regn;  // empty: no register lines
    } cases[] = {{5, "R0"}, {1, "R0L"}, {11, "FB"}, {20, "FLG"}, {23, "A1A0"}, {24, ""}, {30, ""}, {0, ""}};
    // Codes 24, 30 and 0 have no register name and write neither regn nor floc. Type 19 gives a
    // one-byte char in every case.
    for (const Case& c : cases) {
        Conversion out = convert_bytes(convert_ieee695, module_with(function_type, [&](Ieee695Writer& m) {
            m.bb4("f", 0x101, 0x100).register_variable(0x201, "r", 19, c.reg).be(0x1FF);
        }));
        auto r = parse_struct_records(out.symbol_file);
        ASSERT_EQ(r.size(), 2u);
        expect_fields(r[1], {{"name", "r"}, {"ident", "LOCAL_R"}, {"fstart", "0x100"}, {"fend", "0x1FF"},
                             {"typen", "char"}, {"one_byte", "1"}});
        if (*c.regn) {
            char code[16];
            // regcode is 0x1000 plus the register number: register 5 gives 0x1005 and 23 gives
            // 0x1017.
            std::snprintf(code, sizeof code, "0x%X", 0x1000 + c.reg);
            expect_fields(r[1], {{"regn", c.regn}, {"regcode", code}, {"regop1", "0"}});
            EXPECT_EQ(r[1].floc, std::vector<std::string>{std::string("0 0x100 0x1FF ") + code + " 0 "}) << c.reg;
        } else {
            EXPECT_FALSE(r[1].has("regn")) << c.reg;
            EXPECT_TRUE(r[1].floc.empty()) << c.reg;
        }
    }
}

TEST(IeeeFunctionBlock, NamedAndUnnamedLocalBlocks) {
    Conversion out = convert_bytes(convert_ieee695, module_with(function_type, [](Ieee695Writer& m) {
        m.bb4("f", 0x101, 0x100);
        m.bb6("helper", 0x101, 0x120).auto_variable(0x201, "a", 16, 4).be(0x13F);
        m.bb6("", 0, 0x140).auto_variable(0x202, "b", 16, 6).be(0x15F);
        m.be(0x1FF);
    }));
    auto r = parse_struct_records(out.symbol_file);
    ASSERT_EQ(r.size(), 4u);
    expect_fields(r[0], {{"name", "f"}, {"ident", "PROGRAM"}});
    expect_fields(r[1], {{"name", "helper"}, {"ident", "S_PROGRAM"}, {"location", "0x120"}, {"fstart", "0x120"},
                         {"fend", "0x13F"}, {"typen", "int"}});
    // For the positive offset 4, regn is @(.4+FB) with no plus sign, unlike @(.-2+FB) for -2.
    expect_fields(r[2], {{"name", "a"}, {"fstart", "0x120"}, {"fend", "0x13F"}, {"regn", "@(.4+FB)"}});
    // The unnamed block writes no record of its own; its variable has its range.
    expect_fields(r[3], {{"name", "b"}, {"fstart", "0x140"}, {"fend", "0x15F"}});
    EXPECT_EQ(out.symbols, 4u);
}

TEST(IeeeFunctionBlock, FunctionRecordComesBeforeItsContentsInOrder) {
    Conversion out = convert_bytes(convert_ieee695, module_with(function_type, [](Ieee695Writer& m) {
        m.bb4("f", 0x101, 0x100).auto_variable(0x201, "a", 16, 2);
        m.bb6("b", 0x101, 0x110).auto_variable(0x202, "x", 16, 4);
        m.bb6("c", 0x101, 0x118).auto_variable(0x203, "y", 16, 6).be(0x11F);
        m.be(0x12F);
        m.auto_variable(0x204, "z", 16, 8).be(0x1FF);
    }));
    // Records follow the input, each block's record before its contents. Each variable takes the
    // end of the innermost block open around it. For example, z comes after b and c are closed and
    // takes f's 0x1FF, while f's own fend stays 0x0.
    auto r = parse_struct_records(out.symbol_file);
    const char* names[] = {"f", "a", "b", "x", "c", "y", "z"};
    const char* ends[] = {"0x0", "0x1FF", "0x12F", "0x12F", "0x11F", "0x11F", "0x1FF"};
    ASSERT_EQ(r.size(), 7u);
    for (std::size_t i = 0; i < r.size(); ++i) expect_fields(r[i], {{"name", names[i]}, {"fend", ends[i]}});
}

TEST(IeeeFunctionBlock, ModuleRangeCoversNestedBlocks) {
    Conversion out = convert_bytes(convert_ieee695, module_with(function_type, [](Ieee695Writer& m) {
        m.static_variable(0x201, "counter", 16, 0x800);
        m.bb4("f", 0x101, 0x200).bb6("inner", 0x101, 0x180).be(0x3FF).be(0x2FF);
        m.bb4("g", 0x101, 0x300).be(0x37F);
    }));
    // counter takes the module's widest range. inner's start 0x180 lies below f's 0x200 and its
    // end 0x3FF lies past g's 0x37F, so the nested block widens the module range beyond either
    // function's.
    auto r = parse_struct_records(out.symbol_file);
    ASSERT_EQ(r.size(), 4u);
    expect_fields(r[0], {{"name", "counter"}, {"ident", "LOCAL_S"}, {"location", "0x800"}, {"fstart", "0x180"},
                         {"fend", "0x3FF"}});
}

TEST(IeeeFunctionBlock, SixtyNestedBlocksConvertFast) {
    Ieee695Writer m;
    m.module_header("M16C", "prog").debug_part();
    m.bb3("prog").bb4("f", 16, 0x1000);
    // Sixty BB6 blocks nest inside f, each holding one variable. Closing them in reverse with
    // be(0x2000 - i) gives b59 the end 0x1FC5 and b0 the end 0x2000, and v59 starts at 0x1000 + 59
    // = 0x103B.
    for (std::uint32_t i = 0; i < 60; ++i) {
        const std::string number = std::to_string(i);
        m.bb6(std::string("b").append(number), 16, 0x1000 + i);
        m.auto_variable(0x300 + i, std::string("v").append(number), 16, 2);
    }
    for (std::uint32_t i = 60; i-- > 0;) m.be(0x2000 - i);
    m.be(0x3000).be().module_end();

    const auto begin = std::chrono::steady_clock::now();
    Conversion out = convert_bytes(convert_ieee695, m.bytes, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // The whole traced conversion of this nesting must finish within half a second.
    EXPECT_LT(seconds, 0.5);

    auto r = parse_struct_records(out.symbol_file);
    ASSERT_EQ(r.size(), 121u);  // f, then each block and its variable
    expect_fields(r[0], {{"name", "f"}});
    expect_fields(r[1], {{"name", "b0"}, {"fstart", "0x1000"}, {"fend", "0x2000"}});
    expect_fields(r[120], {{"name", "v59"}, {"fstart", "0x103B"}, {"fend", "0x1FC5"}});
    // The module trace shows f's start 0x1000 and its closing be(0x3000) as the module's range.
    EXPECT_NE(out.symbol_file.find("Start[0x1000] End[0x3000]"), std::string::npos);
}

TEST(IeeeFunctionBlock, BlockCutShortByTheEndOfTheInputIsNotWritten) {
    Ieee695Writer m;
    m.module_header("M16C", "prog").debug_part();
    m.bb5("a.c").line(1, 1).address(1, 0x100).be();
    m.bb3("prog").global_variable(0x201, "g", 16, 0x800).bb4("main", 16, 0x100).auto_variable(0x202, "i", 16, -2);
    // Because BB4 never completes, the whole BB3 block is dropped: neither g, main nor i is
    // written, and the BB5 block before it still gives its line.
    m.raw({0xF9, 0x82, 0x01});  // the end address is cut short
    Conversion out = convert_bytes(convert_ieee695, m.bytes, true);
    EXPECT_TRUE(out.ok);
    // The symbol file ends right after the module header's trace, with nothing from the BB3 block.
    EXPECT_TRUE(after_header(out.symbol_file).ends_with("/ModOff             0x00000000 \n")) << out.symbol_file;
    EXPECT_EQ(after_header(out.line_file).substr(after_header(out.line_file).find('+')),
              "+****  a.c\n+0x00000100     1\n");
    EXPECT_EQ(out.symbols, 0u);
}

TEST(IeeeFunctionBlock, NestingPastTheCapEndsTheWalk) {
    Ieee695Writer m;
    m.module_header("M16C", "prog").debug_part();
    m.bb3("prog").global_variable(0x201, "g", 16, 0x800).be();
    m.bb3("deep").bb4("f", 16, 0x100);
    // 3000 unnamed BB6 blocks nest under f. Only g, from the earlier module block, gets a record,
    // and the deep module block writes none.
    for (int i = 0; i < 3000; ++i) m.bb6("", 16, 0x100);
    for (int i = 0; i < 3000; ++i) m.be(0x1FF);
    m.be(0x1FF).be();
    Conversion out = convert_bytes(convert_ieee695, m.bytes);
    EXPECT_TRUE(out.ok);
    auto r = parse_struct_records(out.symbol_file);
    ASSERT_EQ(r.size(), 1u);
    expect_fields(r[0], {{"name", "g"}});
    // One line, at the block that would be the 257th level.
    EXPECT_TRUE(out.console.starts_with("Block at 0x")) << out.console;
    EXPECT_TRUE(out.console.ends_with(" nested more than 256 deep: rest of the debug part skipped\n")) << out.console;
    // Counting newlines shows one console line, however many levels past the cap the input goes.
    EXPECT_EQ(std::count(out.console.begin(), out.console.end(), '\n'), 1);
}

}  // namespace
}  // namespace kestrix::testing
