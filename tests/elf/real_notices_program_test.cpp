// The notices on modules that Debian's cross compilers build from
// tests/realcc as a user builds them: linked with -gz, built with
// -gsplit-dwarf (the module and a .dwo file), and an object file. Without
// the cross compilers the cases are skipped.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/messages.h"
#include "support/program_runner.h"

namespace kestrix::elf {
namespace {

#ifdef KESTRIX_REALCC_DIR

struct RealRun {
    testing::ProgramResult result;
    std::string echo;  // the banner and the echo
};

// Runs the program on the file at `path` under tests/realcc of the build,
// copied as `name`; nothing when the file was not built.
std::optional<RealRun> run_on(const std::string& path, const std::string& name, bool standard) {
    const std::optional<std::string> bytes = testing::read_file(std::string(KESTRIX_REALCC_DIR) + "/" + path);
    if (!bytes) return std::nullopt;
    testing::ScratchDir dir;
    testing::write_file(dir.file(name), *bytes);
    std::vector<std::string> args{name};
    if (standard) args.push_back("-g");
    RealRun run{testing::run_program(dir.path, args),
                std::string(messages::banner) + "usage: " + testing::program_echo()};
    for (const std::string& arg : args) run.echo += " " + arg;
    run.echo += "\n";
    return run;
}

std::string lines_of(const std::string& console, const std::string& after) {
    return console.substr(0, std::min(console.size(), after.size())) == after ? console.substr(after.size())
                                                                                : "(begins otherwise) " + console;
}

const std::string unexpected = messages::unexpected_content;
const std::string relocatable =
    "relocatable object (ELF type REL): its addresses are not final; convert the linked module\n";

// GNU ld puts .debug_info first among the debugging sections it writes
// (readelf -S), each marked SHF_COMPRESSED.
TEST(RealNoticeProgram, LinkedWithCompressedSections) {
    const std::optional<RealRun> run = run_on("notice-gcc-arm-gz/module.elf", "prog.elf", true);
    if (!run) GTEST_SKIP() << "no module (cross compiler not installed)";
    EXPECT_EQ(lines_of(run->result.console, testing::platform_text(run->echo)),
              testing::platform_text(unexpected +
                                     "compressed debugging sections (.debug_info, SHF_COMPRESSED): link without -gz, "
                                     "or run objcopy --decompress-debug-sections on the module\n"));
    EXPECT_EQ(run->result.status, 255);
}

// The lines of a split module are read as usual: as many as the same code
// built without -gsplit-dwarf gives, where every unit's entries are in the
// module. Its four units name their .dwo files after their objects.
TEST(RealNoticeProgram, SplitDwarfModuleAndItsDwoFile) {
    const std::optional<RealRun> split = run_on("notice-gcc-arm-split-dwarf/module.elf", "prog.elf", true);
    const std::optional<RealRun> whole = run_on("gcc-arm-O0-g/module.elf", "prog.elf", true);
    if (!split || !whole) GTEST_SKIP() << "no module (cross compiler not installed)";
    const std::string notice =
        "split DWARF: the symbols are in .dwo files (globals.dwo, 4 in all), which are not read; link the module "
        "without -gsplit-dwarf for symbols\n";
    // "complete symbols=112 lines=89" and its line end: the " lines=" part.
    const std::string whole_report = lines_of(whole->result.console, testing::platform_text(whole->echo));
    const std::size_t count_at = whole_report.find(" lines=");
    ASSERT_NE(count_at, std::string::npos) << whole_report;
    const std::string line_count = whole_report.substr(count_at, whole_report.find('\n') + 1 - count_at);
    EXPECT_EQ(lines_of(split->result.console, testing::platform_text(split->echo)),
              "complete symbols=0" + line_count + testing::platform_text(notice));
    EXPECT_EQ(split->result.status, 0);

    const std::optional<RealRun> dwo = run_on("notice-gcc-arm-split-dwarf/globals.dwo", "globals.dwo", true);
    ASSERT_TRUE(dwo);
    EXPECT_EQ(lines_of(dwo->result.console, testing::platform_text(dwo->echo)),
              testing::platform_text("complete symbols=0 lines=0\nthis is a split DWARF file (.dwo), which holds no "
                                     "addresses: convert the module linked without -gsplit-dwarf\n"));
    EXPECT_EQ(dwo->result.status, 0);
}

// An object file of GCC for SH-4 (big-endian, DWARF 2): "-g" refuses it;
// the plain reading converts it as always and says what it is first.
TEST(RealNoticeProgram, ObjectFile) {
    const std::optional<RealRun> standard = run_on("gcc-sh4-O0-dwarf-2/globals.o", "globals.o", true);
    const std::optional<RealRun> plain = run_on("gcc-sh4-O0-dwarf-2/globals.o", "globals.o", false);
    if (!standard || !plain) GTEST_SKIP() << "no object file (cross compiler not installed)";
    EXPECT_EQ(lines_of(standard->result.console, testing::platform_text(standard->echo)),
              testing::platform_text(unexpected + relocatable));
    EXPECT_EQ(standard->result.status, 255);

    const std::string after = lines_of(plain->result.console, testing::platform_text(plain->echo));
    const std::size_t first_notice = after.find('\n') + 1;
    EXPECT_EQ(after.substr(0, 9), "complete ") << after;
    EXPECT_EQ(after.substr(first_notice, testing::platform_text(relocatable).size()),
              testing::platform_text(relocatable));
    EXPECT_EQ(plain->result.status, 0);
}

#endif

}  // namespace
}  // namespace kestrix::elf
