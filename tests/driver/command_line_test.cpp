#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "driver/messages.h"
#include "driver/notices.h"

namespace kestrix {
namespace {

TEST(FileNames, DerivedFromInputAndOutputBase) {
    struct Case {
        std::vector<std::string> args;
        const char* input;
        const char* alternate;  // tried second, or "" when not tried
        const char* line_file;
        const char* symbol_file;
    } cases[] = {
        {{"prog.abs"}, "prog.abs", "", "prog.LIN", "prog.SYM"},
        {{"prog"}, "prog.DBG", "prog.X30", "prog.LIN", "prog.SYM"},
        {{"prog.abs", "-o", "out"}, "prog.abs", "", "out.LIN", "out.SYM"},
        {{"-o", "out.txt", "prog.abs"}, "prog.abs", "", "out.LIN", "out.SYM"},
        {{"..\\obj\\prog"}, "..\\obj\\prog.DBG", "..\\obj\\prog.X30", "..\\obj\\prog.LIN", "..\\obj\\prog.SYM"},
        // A dot in a directory name counts as the extension dot.
        {{"obj.old\\prog"}, "obj.old\\prog", "", "obj.LIN", "obj.SYM"},
        {{"prog.abs", "-o"}, "prog.abs", "", "prog.LIN", "prog.SYM"},  // "-o" last: no effect
        {{"a.x", "b.y"}, "b.y", "", "b.LIN", "b.SYM"},                 // the later input name wins
        {{"-o", "one", "-o", "two.q", "in.abs"}, "in.abs", "", "two.LIN", "two.SYM"},
        {{"-o", "-d", "o.z", "in.abs"}, "in.abs", "", "o.LIN", "o.SYM"},  // -d after -o keeps the flag
        {{"-x.abs"}, "-x.abs", "", "-x.LIN", "-x.SYM"},                  // any other "-" word is a name
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"kestrix"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        OutStream console;
        CommandLine line;
        ASSERT_TRUE(parse_command_line(line, args, console));
        FileNames names = derive_file_names(line);
        EXPECT_EQ(names.input_name, c.input) << args[1];
        EXPECT_EQ(names.had_extension, std::string(c.alternate).empty()) << args[1];
        if (!names.had_extension) {
            EXPECT_EQ(names.alternate_input_name, c.alternate) << args[1];
        }
        EXPECT_EQ(names.line_file_name, c.line_file) << args[1];
        EXPECT_EQ(names.symbol_file_name, c.symbol_file) << args[1];
    }
}

TEST(CommandLine, SwitchesInAnyCaseAndOrder) {
    for (auto args : std::vector<std::vector<std::string>>{
             {"kestrix", "-d", "p.abs"}, {"kestrix", "p.abs", "-D"}, {"kestrix", "-O", "q", "-D", "p.abs"}}) {
        OutStream console;
        CommandLine line;
        ASSERT_TRUE(parse_command_line(line, args, console));
        EXPECT_EQ(line.debug_level, 65535);
        EXPECT_EQ(line.input_name, "p.abs");
        EXPECT_FALSE(line.standard_dwarf);
    }
}

// "-g" is a switch like "-d", also between "-o" and its name; without it
// the standard reading stays off.
TEST(CommandLine, StandardDwarfSwitch) {
    for (auto args : std::vector<std::vector<std::string>>{
             {"kestrix", "-g", "p.abs"}, {"kestrix", "p.abs", "-G", "-d"}, {"kestrix", "-o", "-g", "q", "p.abs"}}) {
        OutStream console;
        CommandLine line;
        ASSERT_TRUE(parse_command_line(line, args, console));
        EXPECT_TRUE(line.standard_dwarf);
        EXPECT_EQ(line.input_name, "p.abs");
    }
}

TEST(CommandLine, EchoIsWrittenUninterpreted) {
    OutStream console;
    CommandLine line;
    ASSERT_TRUE(parse_command_line(line, {"bin/kestrix", "%s%n.abs", "-d"}, console));
    EXPECT_EQ(console.text, "usage: bin/kestrix %s%n.abs -d\n");
}

TEST(CommandLine, EchoOf1023CharactersIsRefused) {
    // "usage: kestrix" and a blank take 15 characters.
    OutStream ok_console;
    CommandLine line;
    EXPECT_TRUE(parse_command_line(line, {"kestrix", std::string(1007, 'a')}, ok_console));
    EXPECT_EQ(ok_console.text.size(), 1023u);  // 1022 characters and the line end

    OutStream console;
    EXPECT_FALSE(parse_command_line(line, {"kestrix", std::string(1008, 'a')}, console));
    EXPECT_EQ(console.text, messages::command_line_too_long);

    // Checked after each argument: an early long one stops before later ones.
    OutStream two;
    EXPECT_FALSE(parse_command_line(line, {"kestrix", std::string(500, 'a'), std::string(510, 'b')}, two));
    EXPECT_EQ(two.text, messages::command_line_too_long);
}

TEST(ExtensionDot, ParentStepsArePassedOver) {
    EXPECT_EQ(find_extension_dot("prog"), 4u);
    EXPECT_EQ(find_extension_dot("prog.abs"), 4u);
    EXPECT_EQ(find_extension_dot("..\\..\\a.b"), 7u);
    EXPECT_EQ(find_extension_dot("obj.old\\prog"), 3u);
    EXPECT_EQ(find_extension_dot(".\\prog"), 6u);  // current-directory steps too
    EXPECT_EQ(find_extension_dot("./../a.b"), 6u);  // and "/" as the separator
    EXPECT_EQ(find_extension_dot("v1.2/prog"), 2u);
    EXPECT_EQ(find_extension_dot(".."), 0u);  // no backslash after: an ordinary dot
    EXPECT_EQ(find_extension_dot(""), 0u);
}

// --help shows the usage block of the README, and the README keeps it.
TEST(HelpText, BeginsWithTheUsageOfTheReadme) {
    std::ifstream in(std::string(KESTRIX_EXAMPLES_DIR) + "/../README.md");
    ASSERT_TRUE(in.good());
    std::ostringstream readme;
    readme << in.rdbuf();
    const std::string usage = "kestrix <input> [-o <output base>] [-d] [-g]";
    EXPECT_NE(readme.str().find("```\n" + usage + "\n```"), std::string::npos);
    EXPECT_EQ(std::string(notices::help).substr(0, usage.size() + 8), "usage: " + usage + "\n");
    for (char c : std::string_view(notices::help)) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
}

}  // namespace
}  // namespace kestrix
