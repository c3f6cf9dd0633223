// The program's console, exit status and file handling, run as a user runs
// it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>

#include "driver/messages.h"
#include "driver/notices.h"
#include "support/program_runner.h"
#include "support/sample_modules.h"

namespace kestrix::testing {
namespace {

// Every expected console begins with the banner, and the whole expectation goes through
// platform_text before the comparison.
std::string console(const std::string& after_banner) {
    return platform_text(std::string(messages::banner) + after_banner);
}

// The program's echo of its command line: callers pass each argument with a leading space, so an
// empty args gives the echo of a bare run.
std::string echo(const std::string& args) { return "usage: " + program_echo() + args + "\n"; }

TEST(Program, WithoutArgumentsAsksForAFileName) {
    ScratchDir dir;
    ProgramResult r = run_program(dir.path, {});
    // With no name, the echo is followed only by the request for a file name, and the run fails
    // with status 255.
    EXPECT_EQ(r.console, console(echo("") + messages::no_input_name));
    EXPECT_EQ(r.status, 255);
}

TEST(Program, MissingOrEmptyInputNamesTheFirstNameTried) {
    ScratchDir dir;
    // "prog" has no extension, so prog.DBG is tried, then prog.X30. The message names the first
    // one tried, with ENOENT, and lists both.
    ProgramResult missing = run_program(dir.path, {"prog"});
    EXPECT_EQ(missing.console, console(echo(" prog") + "prog.DBG" + messages::input_missing_suffix + "prog.DBG: " +
                                       reason_text(ENOENT) + " (tried prog.DBG and prog.X30)\n"));
    EXPECT_EQ(missing.status, 255);

    // An empty input is reported as missing input with its own reason, and no line file is
    // created.
    write_file(dir.file("empty.abs"), "");
    ProgramResult empty = run_program(dir.path, {"empty.abs"});
    EXPECT_EQ(empty.console, console(echo(" empty.abs") + "empty.abs" + messages::input_missing_suffix +
                                     "empty.abs: the file is empty\n"));
    EXPECT_EQ(empty.status, 255);
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.LIN")));
}

TEST(Program, NameWithoutExtensionFallsBackToX30) {
    ScratchDir dir;
    write_file(dir.file("prog.X30"), sample_sysrof_module().bytes);
    // Only prog.X30 exists, so the fallback after prog.DBG finds it; "-o out" makes the outputs
    // out.LIN and out.SYM.
    ProgramResult r = run_program(dir.path, {"prog", "-o", "out"});
    EXPECT_EQ(r.status, 0);
    // The completion line must end the console: its last occurrence starts exactly at the console
    // size minus its own length.
    EXPECT_EQ(r.console.rfind(platform_text("complete symbols=11 lines=5\n")),
              r.console.size() - platform_text("complete symbols=11 lines=5\n").size());
    EXPECT_TRUE(read_file(dir.file("out.SYM")).has_value());
    EXPECT_TRUE(read_file(dir.file("out.LIN")).has_value());
}

TEST(Program, TooLongCommandLineIsRefusedWithoutEcho) {
    ScratchDir dir;
    // One argument of 1100 characters is refused before any echo, so the console holds only the
    // banner and the message.
    ProgramResult r = run_program(dir.path, {std::string(1100, 'a')});
    EXPECT_EQ(r.console, console(messages::command_line_too_long));
    EXPECT_EQ(r.status, 255);
}

TEST(Program, TextInputIsRefusedByTheRecordReader) {
    ScratchDir dir;
    write_file(dir.file("notes.txt"), "just some text\n");
    ProgramResult r = run_program(dir.path, {"notes.txt"});
    EXPECT_EQ(r.console, console(echo(" notes.txt") + messages::unexpected_content));
    EXPECT_EQ(r.status, 255);
    // Both output files already exist when the reader refuses the text, and they are left empty.
    EXPECT_EQ(read_file(dir.file("notes.LIN")), "");
    EXPECT_EQ(read_file(dir.file("notes.SYM")), "");
}

TEST(Program, SymbolFileThatCannotBeCreatedFailsAfterTheLineFile) {
    ScratchDir dir;
    write_file(dir.file("prog.abs"), sample_sysrof_module().bytes);
    // A directory named prog.SYM makes creating the symbol file fail with EISDIR; the line file,
    // created first, stays empty.
    std::filesystem::create_directory(dir.file("prog.SYM"));
    ProgramResult r = run_program(dir.path, {"prog.abs"});
    EXPECT_EQ(r.console, console(echo(" prog.abs") + messages::unexpected_content + "cannot create prog.SYM: " +
                                 reason_text(EISDIR) + "\n"));
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(read_file(dir.file("prog.LIN")), "");
}

// After its failure message, a failure that the system reports names the
// file and the system's reason on one line. Windows refuses to open a
// directory at all, where Linux opens it and fails to read it: the same
// input is then missing rather than unreadable, for the same reason.
struct DetailCase {
    const char* name;
    std::vector<std::string> args;
    std::string after_echo;
};

std::vector<DetailCase> detail_cases() {
    // Chosen at run time: on Windows the directory input is reported as missing, elsewhere as
    // unreadable; both then give EISDIR.
    const std::string directory_input =
        windows_program() ? "dir.abs" + std::string(messages::input_missing_suffix) + "dir.abs: "
                          : std::string(messages::unexpected_content) + "cannot read dir.abs: ";
    return {
        {"OutputDirectoryMissing", {"prog.abs", "-o", "nodir/prog"},
         std::string(messages::unexpected_content) + "cannot create nodir/prog.LIN: " + reason_text(ENOENT) + "\n"},
        {"InputIsADirectory", {"dir.abs"}, directory_input + reason_text(EISDIR) + "\n"},
        {"InputMissing", {"gone.abs"},
         "gone.abs" + std::string(messages::input_missing_suffix) + "gone.abs: " + reason_text(ENOENT) + "\n"},
    };
}

TEST(Program, FailureDetailNamesTheFileAndTheReason) {
    for (const DetailCase& c : detail_cases()) {
        // Each case gets a fresh directory holding prog.abs and a directory dir.abs, so no case
        // sees another's output.
        ScratchDir dir;
        write_file(dir.file("prog.abs"), sample_sysrof_module().bytes);
        std::filesystem::create_directory(dir.file("dir.abs"));
        ProgramResult r = run_program(dir.path, c.args);
        std::string args;
        for (const std::string& arg : c.args) args += " " + arg;
        EXPECT_EQ(r.console, console(echo(args) + c.after_echo)) << c.name;
        EXPECT_EQ(r.status, 255) << c.name;
    }
}

// --help and --version, in any letter case and among any other arguments,
// show the banner and then the usage or the version instead of the echo;
// nothing is opened or written, and the run succeeds. A near miss is an
// input name like any other.
TEST(Program, HelpAndVersionConvertNothing) {
    struct InfoCase {
        std::vector<std::string> args;
        std::string after_banner;
    };
    // KESTRIX_VERSION is joined to the surrounding literals at compile time.
    const std::string version = "kestrix " KESTRIX_VERSION "\n";
    // In the third case --Help comes before --version, and the help is what is shown.
    const InfoCase cases[] = {
        {{"--help"}, notices::help},
        {{"--HELP"}, notices::help},
        {{"prog.abs", "-o", "out", "--Help", "--version"}, notices::help},
        {{"--version"}, version},
        {{"-d", "--VERSION", "prog.abs"}, version},
    };
    for (const InfoCase& c : cases) {
        ScratchDir dir;
        write_file(dir.file("prog.abs"), sample_sysrof_module().bytes);
        ProgramResult r = run_program(dir.path, c.args);
        EXPECT_EQ(r.console, console(c.after_banner)) << c.args.front();
        EXPECT_EQ(r.status, 0) << c.args.front();
        // Exactly one entry, prog.abs, remains, so the run created no output file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "only prog.abs";
    }

    ScratchDir dir;
    // With a single dash this is an input name without extension, so ".DBG" and then ".X30" are
    // tried.
    ProgramResult near_miss = run_program(dir.path, {"-help"});
    EXPECT_EQ(near_miss.console, console(echo(" -help") + "-help.DBG" + messages::input_missing_suffix +
                                         "-help.DBG: " + reason_text(ENOENT) + " (tried -help.DBG and -help.X30)\n"));
    EXPECT_EQ(near_miss.status, 255);
}


}  // namespace
}  // namespace kestrix::testing
