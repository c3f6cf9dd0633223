// End-to-end runs of the real program on SYSROF modules, compared byte for
// byte with tests/golden/sysrof_*.
#include <gtest/gtest.h>

#include "support/program_runner.h"
#include "support/sample_modules.h"

namespace kestrix::testing {
namespace {

void run_golden(const std::string& golden_case, const std::string& module, std::vector<std::string> args) {
    ScratchDir dir;
    write_file(dir.file("prog.abs"), module);
    ProgramResult result = run_program(dir.path, args);
    expect_golden(golden_case, dir.path, result, {"prog.SYM", "prog.LIN"});
}

TEST(SysrofGolden, SampleModule) { run_golden("sysrof_module", sample_sysrof_module().bytes, {"prog.abs"}); }

// SYSROF conversion has no trace output: "-d" changes only the echo.
TEST(SysrofGolden, SampleModuleWithTraceSwitch) {
    run_golden("sysrof_module_trace", sample_sysrof_module().bytes, {"-D", "prog.abs"});
}

// Five-digit line numbers fill their column without a leading blank, on
// every platform; addresses wrap past 0xFFFFFFFF; a Shift-JIS source name
// (C:\作業\漢字.c, cut to its last part) is copied byte for byte.
TEST(SysrofGolden, WideLineNumbersAndShiftJisName) {
    SysrofWriter m;
    m.header().sections({{1, 0xFFFFFFF0}});
    m.source_file("C:\\\x8d\xec\x8b\xc6\\\x8a\xbf\x8e\x9a.c");
    m.line_numbers({{0, 0, 1, 0x0F, 0}, {0, 9999, 1, 0x10, 0}, {0, 10000, 1, 0x11, 0}, {0, 65535, 1, 0x12, 0}});
    run_golden("sysrof_wide_line_numbers", m.bytes, {"prog.abs"});
}

TEST(SysrofGolden, WrongSumAfterSomeOutputFails) {
    SysrofWriter m;
    m.header().sections({{1, 0x400}}).source_file("a.c").line_numbers({{0, 1, 1, 0, 0}});
    m.symbol(0, "v", 0, 2, 1, 8, "_v").type(3, 2);
    m.physical(0xCE, 4, "\x01", 0x10);  // the array record read ahead has a wrong sum
    m.source_file("never.c");
    run_golden("sysrof_bad_sum", m.bytes, {"prog.abs"});
}

TEST(SysrofGolden, OldFormatVersionFails) {
    SysrofWriter m;
    m.source_file("before.c").header(0, 1);
    run_golden("sysrof_old_version", m.bytes, {"prog.abs"});
}

}  // namespace
}  // namespace kestrix::testing
