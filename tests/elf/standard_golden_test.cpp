// End-to-end runs of the program with "-g" on a big-endian DWARF 4 and a
// little-endian DWARF 5 module as GCC writes them, compared byte for byte
// with the golden files under tests/golden/standard_*.
#include <gtest/gtest.h>

#include "support/byte_writer.h"
#include "support/program_runner.h"
#include "support/standard_modules.h"

namespace kestrix::elf {
namespace {

constexpr std::uint16_t machine_arm = 40;

void run_case(const std::string& golden_case, bool little, std::uint16_t version, bool tracing) {
    testing::DwarfBuilder module = testing::gcc_dwarf4_module(little, version);
    module.end_unit();
    testing::ScratchDir dir;
    testing::write_file(dir.file("prog.abs"), testing::as_string(module.build_elf(machine_arm)));
    std::vector<std::string> args{"prog.abs", "-g"};
    if (tracing) args.push_back("-d");
    testing::ProgramResult result = testing::run_program(dir.path, args);
    testing::expect_golden(golden_case, dir.path, result, {"prog.LIN", "prog.SYM"});
}

TEST(StandardGolden, BigEndianDwarf4) { run_case("standard_dwarf4_big_endian", false, 4, false); }

TEST(StandardGolden, BigEndianDwarf4Traced) { run_case("standard_dwarf4_big_endian_trace", false, 4, true); }

TEST(StandardGolden, LittleEndianDwarf5) { run_case("standard_dwarf5_little_endian", true, 5, false); }

TEST(StandardGolden, LittleEndianDwarf5Traced) { run_case("standard_dwarf5_little_endian_trace", true, 5, true); }

}  // namespace
}  // namespace kestrix::elf
