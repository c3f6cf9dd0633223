// End-to-end runs of the program with "-g" on modules that Debian's cross
// compilers build from tests/realcc: one little-endian module (Clang for
// Cortex-M, its default DWARF 5 with a version 5 line table) and one
// big-endian module (GCC for SH-4 with -gdwarf-2), plain and traced,
// compared byte for byte with the golden files under tests/golden/real_*.
// The compilers are fixed by the Debian release, so the modules are too;
// without the cross compilers (scripts/install-deps.sh --cross) the cases
// are skipped, the real-compiler checks with them.
#include <gtest/gtest.h>

#include <optional>

#include "support/program_runner.h"

namespace kestrix::elf {
namespace {

#ifdef KESTRIX_REALCC_DIR
void run_case(const std::string& module, const std::string& golden_case, bool tracing) {
    const std::optional<std::string> bytes =
        testing::read_file(std::string(KESTRIX_REALCC_DIR) + "/" + module + "/module.elf");
    if (!bytes) GTEST_SKIP() << "no module " << module << " (cross compiler not installed)";
    testing::ScratchDir dir;
    testing::write_file(dir.file("prog.abs"), *bytes);
    std::vector<std::string> args{"-g", "prog.abs"};
    if (tracing) args.push_back("-d");
    testing::ProgramResult result = testing::run_program(dir.path, args);
    testing::expect_golden(golden_case, dir.path, result, {"prog.LIN", "prog.SYM"});
}

TEST(RealModuleGolden, LittleEndianClangDwarf5) { run_case("clang-arm-O0-g", "real_clang_arm_dwarf5", false); }
TEST(RealModuleGolden, LittleEndianClangDwarf5Traced) {
    run_case("clang-arm-O0-g", "real_clang_arm_dwarf5_trace", true);
}
TEST(RealModuleGolden, BigEndianGccDwarf2) { run_case("gcc-sh4-O0-dwarf-2", "real_gcc_sh4_dwarf2", false); }
TEST(RealModuleGolden, BigEndianGccDwarf2Traced) {
    run_case("gcc-sh4-O0-dwarf-2", "real_gcc_sh4_dwarf2_trace", true);
}
#endif

}  // namespace
}  // namespace kestrix::elf
