// Runs the program under the limits of the process that runs it: a file-size
// limit that cuts the output files and an address-space limit that the
// input does not fit in. Neither may end in a report of success. The limits
// are set by the POSIX shell that starts the program, so these runs are
// made on Linux only.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "driver/messages.h"
#include "support/program_runner.h"
#include "support/sysrof_writer.h"

namespace kestrix::testing {
namespace {

namespace fs = std::filesystem;

bool address_sanitizer_build() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

// A SYSROF module whose line file and symbol file are each some 40 KB.
std::string large_sysrof_module() {
    SysrofWriter m;
    m.header(0, 3, 4);
    m.sections({{1, 0x1000}});
    m.source_file("main.c");
    std::vector<LineEntry> lines;
    for (std::uint16_t i = 0; i < 2000; ++i) lines.push_back({0, static_cast<std::uint16_t>(i + 1), 1, 4u * i, 0});
    for (std::size_t at = 0; at < lines.size(); at += 100)
        m.line_numbers(std::vector<LineEntry>(lines.begin() + at, lines.begin() + at + 100));
    for (std::uint32_t i = 0; i < 500; ++i) m.symbol(0, "symbol_" + std::to_string(i), 0, 4, 1, 4 * i).type(3, 4);
    return m.bytes;
}

std::string echo_of(const std::string& args) {
    return std::string(messages::banner) + "usage: " + program_echo() + args + "\n";
}

TEST(WriteLimitProgram, OutputCutByTheFileSizeLimitFailsTheConversion) {
    if (windows_program()) GTEST_SKIP() << "the file-size limit is set by a POSIX shell";
    ScratchDir whole, cut;
    for (const ScratchDir* dir : {&whole, &cut}) write_file(dir->file("big.abs"), large_sysrof_module());

    ProgramResult free_run = run_program(whole.path, {"big.abs"});
    ASSERT_EQ(free_run.status, 0);
    ASSERT_EQ(free_run.console, echo_of(" big.abs") + "complete symbols=500 lines=2000\n");

    // 16 blocks of 512 bytes; without SIGXFSZ ignored the limit would kill
    // the program instead of failing its writes.
    ProgramResult r = run_program(cut.path, {"big.abs"}, "ulimit -f 16; trap '' XFSZ; ");
    // Both files outgrow the limit; the detail names the first that fell
    // short, the line file.
    EXPECT_EQ(r.console, echo_of(" big.abs") + messages::unexpected_content + "cannot write big.LIN: " +
                             reason_text(EFBIG) + "\n");
    EXPECT_EQ(r.status, 255);
    // What could be written stays: the head of each file.
    for (const char* name : {"big.LIN", "big.SYM"}) {
        auto whole_file = read_file(whole.file(name));
        auto cut_file = read_file(cut.file(name));
        ASSERT_TRUE(whole_file && cut_file) << name;
        EXPECT_GT(whole_file->size(), 16u * 512) << name;
        EXPECT_FALSE(cut_file->empty()) << name;
        EXPECT_LT(cut_file->size(), whole_file->size()) << name;
        EXPECT_EQ(*cut_file, whole_file->substr(0, cut_file->size())) << name;
    }
}

TEST(MemoryLimitProgram, InputLargerThanTheMemoryFailsTheConversion) {
    if (windows_program()) GTEST_SKIP() << "the address-space limit is set by a POSIX shell";
    if (address_sanitizer_build()) GTEST_SKIP() << "the address sanitizer needs more address space than the limit";
    ScratchDir scratch;
    // A sparse file of 2 GB: no disk space, and nothing of it is read before
    // the memory for it is refused.
    write_file(scratch.file("huge.abs"), "");
    fs::resize_file(scratch.file("huge.abs"), std::uintmax_t{2} << 30);

    ProgramResult r = run_program(scratch.path, {"huge.abs"}, "ulimit -v 524288; ");
    EXPECT_EQ(r.console, echo_of(" huge.abs") + messages::unexpected_content + "cannot read huge.abs: " +
                             reason_text(ENOMEM) + "\n");
    EXPECT_EQ(r.status, 255);
    EXPECT_FALSE(fs::exists(scratch.file("huge.LIN")));
}

}  // namespace
}  // namespace kestrix::testing
