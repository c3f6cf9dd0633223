// End-to-end runs of the program on the sample two-unit DWARF module,
// compared byte for byte with the golden files under tests/golden/dwarf_*.
#include <gtest/gtest.h>

#include "support/byte_writer.h"
#include "support/program_runner.h"
#include "support/sample_modules.h"

namespace kestrix::elf {
namespace {

void run_case(const std::string& golden_case, bool tracing) {
    testing::ScratchDir dir;
    testing::write_file(dir.file("prog.abs"), testing::as_string(testing::sample_dwarf_module().build_elf()));
    std::vector<std::string> args{"prog.abs"};
    if (tracing) args.push_back("-d");
    testing::ProgramResult result = testing::run_program(dir.path, args);
    testing::expect_golden(golden_case, dir.path, result, {"prog.LIN", "prog.SYM"});
}

TEST(DwarfGolden, TwoUnitModule) { run_case("dwarf_two_units", false); }

TEST(DwarfGolden, TwoUnitModuleTraced) { run_case("dwarf_two_units_trace", true); }

}  // namespace
}  // namespace kestrix::elf
