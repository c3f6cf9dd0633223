// What the checker expects of locals, ranges and the entries that may make
// a symbol, from entries written the way llvm-dwarfdump prints them.
#include "scope_expectations.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dump_text.h"

namespace realcc {
namespace {

constexpr int em_riscv = 243;

// Unit s.c over 0x1000..0x1100 with: f (0x1000, 0x20 bytes, frame base R8)
// holding a parameter on the frame, a block's register local, a constant,
// a static local and an inlined copy of g; g's abstract instance with its
// static local `count`, and its out-of-line copy at 0x1040; h in two parts, the cold one first in memory;
// `dead`, which the linker dropped; a file static, an external variable and
// one at a discarded address; a function named by its linkage name only.
DwarfDump scoped_unit() {
    DumpText d;
    d.entry(0x0b, 0, "DW_TAG_compile_unit",
            {{"DW_AT_name", str("/src/s.c")}, {"DW_AT_low_pc", addr(0x1000)}, {"DW_AT_high_pc", data(0x100)}})
        .entry(0x10, 1, "DW_TAG_subprogram",
               {{"DW_AT_name", str("f")}, {"DW_AT_external", "[DW_FORM_flag_present]\t(true)"},
                {"DW_AT_low_pc", addr(0x1000)}, {"DW_AT_high_pc", data(0x20)}, {"DW_AT_frame_base", expr("DW_OP_reg8 X8")}})
        .entry(0x14, 2, "DW_TAG_formal_parameter", {{"DW_AT_name", str("a")}, {"DW_AT_location", expr("DW_OP_fbreg -12")}})
        .entry(0x18, 2, "DW_TAG_lexical_block")
        .entry(0x1a, 3, "DW_TAG_variable", {{"DW_AT_name", str("b")}, {"DW_AT_location", expr("DW_OP_reg5 X5")}})
        .entry(0x1c, 3, "DW_TAG_variable", {{"DW_AT_name", str("c")}, {"DW_AT_const_value", data(40)}})
        .entry(0x1e, 3, "NULL")
        .entry(0x20, 2, "DW_TAG_variable", {{"DW_AT_name", str("k")}, {"DW_AT_location", expr("DW_OP_addr 0x2000")}})
        .entry(0x24, 2, "DW_TAG_inlined_subroutine", {{"DW_AT_abstract_origin", ref(0x40)}, {"DW_AT_low_pc", addr(0x1010)}})
        .entry(0x28, 3, "DW_TAG_formal_parameter", {{"DW_AT_abstract_origin", ref(0x44)}, {"DW_AT_location", expr("DW_OP_reg0 X0")}})
        .entry(0x2a, 3, "DW_TAG_variable", {{"DW_AT_abstract_origin", ref(0x46)}, {"DW_AT_location", expr("DW_OP_addr 0x2010")}})
        .entry(0x2c, 3, "NULL")
        .entry(0x2e, 2, "NULL")
        .entry(0x40, 1, "DW_TAG_subprogram", {{"DW_AT_name", str("g")}, {"DW_AT_inline", "[DW_FORM_data1]\t(DW_INL_inlined)"}})
        .entry(0x44, 2, "DW_TAG_formal_parameter", {{"DW_AT_name", str("p")}})
        .entry(0x46, 2, "DW_TAG_variable", {{"DW_AT_name", str("count")}, {"DW_AT_location", expr("DW_OP_addr 0x2010")}})
        .entry(0x48, 2, "NULL")
        .entry(0x50, 1, "DW_TAG_subprogram",
               {{"DW_AT_abstract_origin", ref(0x40)}, {"DW_AT_low_pc", addr(0x1040)}, {"DW_AT_high_pc", data(0x10)}})
        .entry(0x54, 2, "DW_TAG_formal_parameter", {{"DW_AT_abstract_origin", ref(0x44)}, {"DW_AT_location", expr("DW_OP_reg1 X1")}})
        .entry(0x58, 2, "NULL")
        .entry(0x60, 1, "DW_TAG_subprogram",
               {{"DW_AT_name", str("h")}, {"DW_AT_external", "[DW_FORM_flag_present]\t(true)"},
                {"DW_AT_ranges", "[DW_FORM_sec_offset]\t(0x00000000\n[0x00001060, 0x00001080)\n[0x00001050, 0x00001060))"},
                {"DW_AT_frame_base", expr("DW_OP_call_frame_cfa")}})
        .entry(0x64, 2, "DW_TAG_variable", {{"DW_AT_name", str("v")}, {"DW_AT_location", expr("DW_OP_fbreg -4")}})
        .entry(0x68, 2, "NULL")
        .entry(0x70, 1, "DW_TAG_subprogram",
               {{"DW_AT_name", str("dead")}, {"DW_AT_external", "[DW_FORM_flag_present]\t(true)"},
                {"DW_AT_low_pc", addr(0)}, {"DW_AT_high_pc", data(0x10)}, {"DW_AT_frame_base", expr("DW_OP_reg8 X8")}})
        .entry(0x74, 2, "DW_TAG_formal_parameter", {{"DW_AT_name", str("q")}, {"DW_AT_location", expr("DW_OP_fbreg -8")}})
        .entry(0x78, 2, "NULL")
        .entry(0x80, 1, "DW_TAG_variable", {{"DW_AT_name", str("s_file")}, {"DW_AT_location", expr("DW_OP_addr 0x2004")}})
        .entry(0x84, 1, "DW_TAG_variable",
               {{"DW_AT_name", str("g_ext")}, {"DW_AT_external", "[DW_FORM_flag_present]\t(true)"},
                {"DW_AT_location", expr("DW_OP_addr 0x2008")}})
        .entry(0x88, 1, "DW_TAG_variable", {{"DW_AT_name", str("gone")}, {"DW_AT_location", expr("DW_OP_addr 0x0")}})
        .entry(0x8c, 1, "DW_TAG_subprogram",
               {{"DW_AT_linkage_name", str("_GLOBAL__sub_I_s.c")}, {"DW_AT_artificial", flag()},
                {"DW_AT_low_pc", addr(0x10f0)}, {"DW_AT_high_pc", data(0x10)}})
        .entry(0x90, 1, "NULL");
    return parse_dwarfdump(d.text());
}

TEST(ScopeExpectations, LocalsTakeTheirOutOfLineFunctionsRangeAndFrameRegister) {
    const ScopeExpectations e = derive_scope_expectations(scoped_unit(), em_riscv);
    std::vector<std::string> locals;
    for (const auto& l : e.locals) {
        char range[64];
        std::snprintf(range, sizeof range, " %llx..%llx", static_cast<unsigned long long>(l.fstart),
                      static_cast<unsigned long long>(l.fend));
        locals.push_back(l.name + " of " + l.function + range + (l.regn ? " " + *l.regn : ""));
    }
    // Not c (a constant), not g's parameter in f (an inlined copy) or in
    // g's abstract instance, not dead's q (discarded).
    const std::vector<std::string> expected = {
        "a of f 1000..1020 @(.-12+R8)", "b of f 1000..1020 R5", "k of f 1000..1020",
        "p of g 1040..1050 R1",         "v of h 1060..1080",  // entered at its first part, ended by its last
    };
    EXPECT_EQ(locals, expected);
}

TEST(ScopeExpectations, UnitsStaticFunctionsAndFileStaticsCarryTheUnitsRange) {
    const ScopeExpectations e = derive_scope_expectations(scoped_unit(), em_riscv);
    std::vector<std::string> scopes;
    for (const auto& s : e.scopes) {
        char text[96];
        std::snprintf(text, sizeof text, "%s at %llx: %llx..%llx", s.names.back().c_str(),
                      static_cast<unsigned long long>(s.location), static_cast<unsigned long long>(s.fstart),
                      static_cast<unsigned long long>(s.fend));
        scopes.push_back(text);
    }
    EXPECT_EQ(scopes, (std::vector<std::string>{"s.c at 0: 1000..1100", "g at 1040: 1000..1100", "s_file at 2004: 1000..1100"}));
    ASSERT_EQ(e.entries.size(), 1u);
    EXPECT_EQ(e.entries[0].name, "h");
    EXPECT_EQ(e.entries[0].entry, 0x1060u);
}

TEST(ScopeExpectations, OnlyEntriesWithCodeOrALocationMayMakeASymbol) {
    const ScopeExpectations e = derive_scope_expectations(scoped_unit(), em_riscv);
    std::vector<std::string> names;
    for (const auto& a : e.accountable) names.push_back(a.names.back());
    std::sort(names.begin(), names.end());
    // g's static local once, from its abstract instance, not again from
    // the copy inlined into f.
    EXPECT_EQ(names, (std::vector<std::string>{"_GLOBAL__sub_I_s.c", "a", "b", "count", "f", "g", "g_ext", "h", "k", "p",
                                               "s.c", "s_file", "v"}));
}

}  // namespace
}  // namespace realcc
