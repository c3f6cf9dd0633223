// The program's console, exit status and file handling, run as a user runs
// it.
#include <gtest/gtest.h>

#include <filesystem>

#include "driver/messages.h"
#include "support/program_runner.h"
#include "support/sample_modules.h"

namespace kestrix::testing {
namespace {

std::string console(const std::string& after_banner) {
    return platform_text(std::string(messages::banner) + after_banner);
}

std::string echo(const std::string& args) { return "usage: " + program_echo() + args + "\n"; }

TEST(Program, WithoutArgumentsAsksForAFileName) {
    ScratchDir dir;
    ProgramResult r = run_program(dir.path, {});
    EXPECT_EQ(r.console, console(echo("") + messages::no_input_name));
    EXPECT_EQ(r.status, 255);
}

TEST(Program, MissingOrEmptyInputNamesTheFirstNameTried) {
    ScratchDir dir;
    ProgramResult missing = run_program(dir.path, {"prog"});
    EXPECT_EQ(missing.console, console(echo(" prog") + "prog.DBG" + messages::input_missing_suffix));
    EXPECT_EQ(missing.status, 255);

    write_file(dir.file("empty.abs"), "");
    ProgramResult empty = run_program(dir.path, {"empty.abs"});
    EXPECT_EQ(empty.console, console(echo(" empty.abs") + "empty.abs" + messages::input_missing_suffix));
    EXPECT_EQ(empty.status, 255);
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.LIN")));
}

TEST(Program, NameWithoutExtensionFallsBackToX30) {
    ScratchDir dir;
    write_file(dir.file("prog.X30"), sample_sysrof_module().bytes);
    ProgramResult r = run_program(dir.path, {"prog", "-o", "out"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console.rfind(platform_text("complete symbols=11 lines=5\n")),
              r.console.size() - platform_text("complete symbols=11 lines=5\n").size());
    EXPECT_TRUE(read_file(dir.file("out.SYM")).has_value());
    EXPECT_TRUE(read_file(dir.file("out.LIN")).has_value());
}

TEST(Program, TooLongCommandLineIsRefusedWithoutEcho) {
    ScratchDir dir;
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
    EXPECT_EQ(read_file(dir.file("notes.LIN")), "");
    EXPECT_EQ(read_file(dir.file("notes.SYM")), "");
}

TEST(Program, SymbolFileThatCannotBeCreatedFailsAfterTheLineFile) {
    ScratchDir dir;
    write_file(dir.file("prog.abs"), sample_sysrof_module().bytes);
    std::filesystem::create_directory(dir.file("prog.SYM"));
    ProgramResult r = run_program(dir.path, {"prog.abs"});
    EXPECT_EQ(r.console, console(echo(" prog.abs") + messages::unexpected_content));
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(read_file(dir.file("prog.LIN")), "");
}

}  // namespace
}  // namespace kestrix::testing
