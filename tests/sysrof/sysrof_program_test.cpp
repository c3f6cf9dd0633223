// The program on a SYSROF module larger than a large memory page: the input
// buffer is then asked to lie in large pages, and every byte of the module
// must still be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/messages.h"
#include "support/conversion.h"
#include "support/program_runner.h"
#include "support/sysrof_writer.h"

namespace kestrix::testing {
namespace {

// Some 3 MB: more than one 2 MB page, ending in a file record that shows the
// last bytes were read.
std::string module_over_a_large_page() {
    SysrofWriter m;
    m.header(0, 3, 4).sections({{1, 0x1000}, {2, 0x8000}});
    std::uint32_t code = 0;
    for (unsigned f = 0; m.bytes.size() < (std::size_t{3} << 20); ++f) {
        m.source_file("src\\file_" + std::to_string(f) + ".c");
        std::vector<LineEntry> lines;
        for (std::uint16_t i = 0; i < 100; ++i) lines.push_back({0, static_cast<std::uint16_t>(i + 1), 1, code += 2, 0});
        m.line_numbers(lines);
        for (unsigned v = 0; v < 10; ++v)
            m.symbol(0, "var_" + std::to_string(f) + "_" + std::to_string(v), 0, 4, 2, 4 * v).type(3, 4);
    }
    m.source_file("last.c");
    return m.bytes;
}

TEST(SysrofProgram, ModuleLargerThanALargePageIsReadWhole) {
    const std::string module = module_over_a_large_page();
    const Conversion expected = convert_bytes(convert_sysrof, module);
    ASSERT_TRUE(expected.ok);
    ASSERT_TRUE(expected.line_file.ends_with("****  last.c\n"));

    ScratchDir dir;
    write_file(dir.file("big.abs"), module);
    ProgramResult r = run_program(dir.path, {"big.abs"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, platform_text(std::string(messages::banner) + "usage: " + program_echo() + " big.abs\n" +
                                       "complete symbols=" + std::to_string(expected.symbols) +
                                       " lines=" + std::to_string(expected.lines) + "\n"));
    EXPECT_EQ(read_file(dir.file("big.LIN")), platform_text(expected.line_file));
    EXPECT_EQ(read_file(dir.file("big.SYM")), platform_text(expected.symbol_file));
}

}  // namespace
}  // namespace kestrix::testing
