// Input and output names with directories and wildcards, run as a user runs
// the program.
// "\" and "/" separate directories in the names the program derives; on
// Windows the file system takes "\" as a separator too, elsewhere it is an
// ordinary character of a file name. host_path() gives the file the test
// expects on this machine, so one table serves both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ostream>

#include "driver/messages.h"
#include "support/program_runner.h"
#include "support/sample_modules.h"

namespace kestrix::testing {
namespace {

namespace fs = std::filesystem;

std::string golden(const std::string& name) {
    auto text = read_file(std::string(KESTRIX_GOLDEN_DIR) + "/sysrof_module/" + name);
    return text ? platform_text(*text) : "missing golden " + name;
}

std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args) text += " " + arg;
    return text;
}

// Every file under `root`, as normalised paths.
std::vector<std::string> files_under(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(entry.path().lexically_normal().string());
    std::sort(files.begin(), files.end());
    return files;
}

struct PathCase {
    std::string name;
    std::vector<std::string> args;
    std::string input;                     // the name the program reads
    std::string line_file, symbol_file;    // the names it writes
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class PathProgram : public ::testing::TestWithParam<PathCase> {};

// The program runs in <scratch>/run; "..\" names reach <scratch>.
TEST_P(PathProgram, ReadsAndWritesTheDerivedFilesOnly) {
    const PathCase& c = GetParam();
    ScratchDir scratch;
    const std::string run = scratch.file("run");
    const std::string input = host_path(run, c.input);
    const std::string line_file = host_path(run, c.line_file);
    const std::string symbol_file = host_path(run, c.symbol_file);
    fs::create_directories(run);
    for (const std::string& path : {input, line_file, symbol_file})
        fs::create_directories(fs::path(path).lexically_normal().parent_path());
    write_file(input, sample_sysrof_module().bytes);

    ProgramResult r = run_program(run, c.args);

    EXPECT_EQ(r.console, platform_text(std::string(messages::banner) + "usage: " + program_echo() + joined(c.args) +
                                       "\ncomplete symbols=11 lines=5\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(line_file), golden("prog.LIN"));
    EXPECT_EQ(read_file(symbol_file), golden("prog.SYM"));
    std::vector<std::string> expected;
    for (const std::string& path : {input, line_file, symbol_file})
        expected.push_back(fs::path(path).lexically_normal().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_under(scratch.path), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PathProgram,
    ::testing::Values(
        // Parent directory: "..\" is no extension, so ".DBG" is appended and
        // the output files go beside the input.
        PathCase{"ParentDirectory", {"..\\obj\\prog"}, "..\\obj\\prog.DBG", "..\\obj\\prog.LIN", "..\\obj\\prog.SYM"},
        // A dot in a directory name begins the extension: the input is read
        // as typed and the output names end after "obj.".
        PathCase{"DotInDirectoryName", {"obj.old\\prog"}, "obj.old\\prog", "obj.LIN", "obj.SYM"},
        // An output base in another directory, its extension replaced.
        PathCase{"OutputInSubdirectory", {"..\\obj\\prog.abs", "-o", "out\\res.txt"}, "..\\obj\\prog.abs",
                 "out\\res.LIN", "out\\res.SYM"},
        // Current-directory steps are passed over like parent steps, and "/"
        // separates directories wherever a backslash does.
        PathCase{"CurrentDirectory", {".\\prog"}, ".\\prog.DBG", ".\\prog.LIN", ".\\prog.SYM"},
        PathCase{"CurrentDirectorySlash", {"./prog"}, "./prog.DBG", "./prog.LIN", "./prog.SYM"},
        PathCase{"ParentDirectorySlash", {"../obj/prog"}, "../obj/prog.DBG", "../obj/prog.LIN", "../obj/prog.SYM"},
        PathCase{"OutputInParentSlash", {"prog.abs", "-o", "../out/p"}, "prog.abs", "../out/p.LIN", "../out/p.SYM"},
        PathCase{"DotInDirectoryNameSlash", {"v1.2/prog.abs"}, "v1.2/prog.abs", "v1.LIN", "v1.SYM"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST(MissingPathProgram, InputInAnotherDirectoryIsNamedWithItsPath) {
    ScratchDir scratch;
    const std::string run = scratch.file("run");
    fs::create_directories(run);
    fs::create_directories(scratch.file("obj"));
    ProgramResult r = run_program(run, {"..\\obj\\prog"});
    EXPECT_EQ(r.console, platform_text(std::string(messages::banner) + "usage: " + program_echo() +
                                       " ..\\obj\\prog\n..\\obj\\prog.DBG" + messages::input_missing_suffix +
                                       "..\\obj\\prog.DBG: " + reason_text(ENOENT) +
                                       " (tried ..\\obj\\prog.DBG and ..\\obj\\prog.X30)\n"));
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(files_under(scratch.path).empty());
}

// The program expands no wildcards (the Windows C runtime could, when linked
// for it): "*.abs" is a name like any other, and no such file exists (on
// Windows no such name can exist: its runtime calls it an invalid argument).
TEST(WildcardProgram, ArgumentIsTakenAsTyped) {
    ScratchDir scratch;
    write_file(scratch.file("a.abs"), sample_sysrof_module().bytes);
    write_file(scratch.file("b.abs"), sample_sysrof_module().bytes);
    ProgramResult r = run_program(scratch.path, {"*.abs"});
    const int reason = windows_program() ? EINVAL : ENOENT;
    EXPECT_EQ(r.console, platform_text(std::string(messages::banner) + "usage: " + program_echo() + " *.abs\n*.abs" +
                                       messages::input_missing_suffix + "*.abs: " + reason_text(reason) + "\n"));
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(files_under(scratch.path), (std::vector<std::string>{scratch.file("a.abs"), scratch.file("b.abs")}));
}

}  // namespace
}  // namespace kestrix::testing
