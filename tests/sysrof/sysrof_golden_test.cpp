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
