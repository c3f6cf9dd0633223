// The built program on the sample IEEE-695 module, compared byte for byte
// with tests/golden/ieee695_module (plain) and ieee695_module_trace ("-d").
#include <gtest/gtest.h>

#include <string>

#include "support/byte_writer.h"
#include "support/program_runner.h"
#include "support/sample_modules.h"

namespace kestrix::testing {
namespace {

void run_case(const std::string& golden_case, const std::vector<std::string>& args) {
    ScratchDir dir;
    write_file(dir.file("sample.695"), as_string(sample_ieee695_module().bytes));
    ProgramResult result = run_program(dir.path, args);
    expect_golden(golden_case, dir.path, result, {"sample.LIN", "sample.SYM"});
}

TEST(IeeeGolden, CompleteModule) { run_case("ieee695_module", {"sample.695"}); }

TEST(IeeeGolden, CompleteModuleTraced) { run_case("ieee695_module_trace", {"sample.695", "-d"}); }

}  // namespace
}  // namespace kestrix::testing
