// The README's "With GCC or Clang" commands, run by the build on
// examples/main.c and examples/memory.ld for each processor it names (see
// tests/realcc/CMakeLists.txt): with -g every module converts whole, and
// without it the console says to use -g. Without the cross compilers the
// cases are skipped.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/messages.h"
#include "support/program_runner.h"

namespace kestrix::elf {
namespace {

#ifdef KESTRIX_REALCC_DIR

// examples/main.c holds nine symbols: the unit main.c, origin, counter,
// add with its parameters a and b and its local sum, Reset_Handler and
// vector_table.
constexpr char nine_symbols[] = "complete symbols=9 lines=";

std::string after_echo(const testing::ProgramResult& result, const std::string& args) {
    const std::string head =
        testing::platform_text(std::string(messages::banner) + "usage: " + testing::program_echo() + args + "\n");
    if (result.console.compare(0, head.size(), head) != 0) return "(begins otherwise) " + result.console;
    return result.console.substr(head.size());
}

bool starts_with(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

TEST(ReadmeExampleProgram, EveryProcessorConvertsWithG) {
    int built = 0;
    for (const char* example : {"gcc-cortex-m", "clang-cortex-m", "gcc-sh4", "gcc-powerpc", "clang-riscv"}) {
        const std::optional<std::string> module =
            testing::read_file(std::string(KESTRIX_REALCC_DIR) + "/readme-" + example + "/prog.elf");
        if (!module) continue;  // its compiler is not installed
        ++built;
        testing::ScratchDir dir;
        testing::write_file(dir.file("prog.elf"), *module);

        const testing::ProgramResult standard = testing::run_program(dir.path, {"prog.elf", "-g"});
        const std::string report = after_echo(standard, " prog.elf -g");
        EXPECT_TRUE(starts_with(report, nine_symbols)) << example << ": " << report;
        EXPECT_EQ(report.find('\n'), report.size() - 1) << example << ": one line, no notice: " << report;
        EXPECT_EQ(standard.status, 0) << example;

        const testing::ProgramResult plain = testing::run_program(dir.path, {"prog.elf"});
        const std::string notice = after_echo(plain, " prog.elf");
        const std::string last = notice.substr(notice.find('\n') + 1);
        EXPECT_TRUE(starts_with(last, "this module holds standard DWARF (")) << example << ": " << notice;
        EXPECT_TRUE(last.find("): convert it with -g") != std::string::npos) << example << ": " << notice;
        EXPECT_EQ(plain.status, 0) << example;
    }
    if (built == 0) GTEST_SKIP() << "no cross compiler installed";
}

#endif

}  // namespace
}  // namespace kestrix::elf
