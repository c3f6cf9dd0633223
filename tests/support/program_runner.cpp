/*
 * Starts the program through a POSIX shell with popen and captures its standard output and exit
 * status. It then checks that result and the chosen output files against stored golden files, or
 * rewrites those files. Environment variables choose the command, the echoed program path, CRLF
 * line ends and Windows path handling, and each is read afresh on every call. run_program also
 * fails the current test when its suite name would keep it out of the Windows run.
 */
#include "support/program_runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace kestrix::testing {

namespace {

std::string env_or(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so the fallback is used.
    return value && *value ? std::string(value) : fallback;
}

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    // Only the exact value "1" turns a switch on.
    return value && std::string(value) == "1";
}

std::string program_command() { return env_or("KESTRIX_EXE", KESTRIX_EXE_PATH); }

std::string with_crlf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Every "\n" gains a "\r" before it, even one already preceded by "\r"; the reserve allows
        // for one line end per 16 characters.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The Windows run selects the tests that start the program by suite name
// (see the naming rule in program_runner.h); a test elsewhere would be
// skipped there silently.
void expect_end_to_end_suite_name() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no suite to check.
    if (!test) return;
    std::string_view suite = test->test_suite_name();
    if (!ends_with(suite, "Golden") && !ends_with(suite, "Program"))
        ADD_FAILURE() << "test suite " << suite
                      << " runs the program: its name must end in \"Golden\" or \"Program\" so that the"
                         " Windows run picks it up (see tests/support/program_runner.h)";
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again: replacing "a" by "aa" in "aa" gives "aaaa".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // Inside single quotes only the quote itself is special, so each ' closes the quotes, adds
        // an escaped quote and reopens them: O'Brien becomes 'O'\''Brien'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrix-test-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable,
    // NUL-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    path = buffer.data();
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // Errors are discarded so that the destructor does not throw while a failing test unwinds.
    std::filesystem::remove_all(path, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives nullopt, which callers report as not written or missing.
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string platform_text(const std::string& text) { return env_set("KESTRIX_CRLF") ? with_crlf(text) : text; }

std::string program_echo() {
    std::string command = program_command();
    // By default the echo is the command's last space-separated word: "/path/kestrix.exe" from
    // "wine /path/kestrix.exe".
    std::size_t space = command.find_last_of(' ');
    return env_or("KESTRIX_PROGRAM_ECHO", space == std::string::npos ? command : command.substr(space + 1));
}

std::string host_path(const std::string& dir, const std::string& name) {
    std::string path = name;
    // For the Windows build "sub\out.txt" names out.txt in directory sub, so it becomes dir +
    // "/sub/out.txt"; elsewhere the backslash stays part of one file name.
    if (env_set("KESTRIX_WINDOWS"))
        for (char& c : path)
            if (c == '\\') c = '/';
    return dir + "/" + path;
}

bool windows_program() { return env_set("KESTRIX_WINDOWS"); }

std::string reason_text(int error) { return std::strerror(error); }

ProgramResult run_program(const std::string& dir, const std::vector<std::string>& args,
                          const std::string& shell_setup) {
    expect_end_to_end_suite_name();
    std::string command = "cd ";
    command += shell_quote(dir);
    command += " && ";
    command += shell_setup;
    command += program_command();
    for (const std::string& arg : args) {
        command += ' ';
        command += shell_quote(arg);
    }
    // Standard error is discarded, so console holds standard output only.
    command += " 2>/dev/null";
    ProgramResult result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot start: " << command;
        return result;
    }
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.console.append(chunk, got);
    int raw = pclose(pipe);
    // A run that did not exit normally gets -1000, a value that no exit status from 0 to 255 can
    // take.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1000;
    return result;
}

void expect_golden(const std::string& golden_case, const std::string& dir, const ProgramResult& result,
                   const std::vector<std::string>& output_files) {
    const std::string golden_dir = std::string(KESTRIX_GOLDEN_DIR) + "/" + golden_case;
    const bool crlf = env_set("KESTRIX_CRLF");
    const std::string echo = program_echo();

    if (env_set("KESTRIX_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(golden_dir);
        // The echoed path after "usage: " is stored as @PROGRAM@ so that one golden serves every
        // program path. The status gets a trailing newline, which std::stoi ignores when it reads
        // the value back.
        write_file(golden_dir + "/console.txt", replace_all(result.console, "usage: " + echo, "usage: @PROGRAM@"));
        write_file(golden_dir + "/status.txt", std::to_string(result.status) + "\n");
        for (const std::string& name : output_files) {
            auto actual = read_file(dir + "/" + name);
            // On failure ASSERT_TRUE returns from this function, so the remaining output files are
            // not written.
            ASSERT_TRUE(actual.has_value()) << name << " was not written";
            write_file(golden_dir + "/" + name, *actual);
        }
        return;
    }

    auto expected_console = read_file(golden_dir + "/console.txt");
    ASSERT_TRUE(expected_console.has_value()) << "missing golden " << golden_dir;
    std::string console = replace_all(*expected_console, "@PROGRAM@", echo);
    // Goldens hold "\n" line ends; with KESTRIX_CRLF the expected text is converted before the
    // comparison, never the actual output.
    EXPECT_EQ(crlf ? with_crlf(console) : console, result.console) << golden_case << ": console";

    auto expected_status = read_file(golden_dir + "/status.txt");
    ASSERT_TRUE(expected_status.has_value());
    EXPECT_EQ(std::stoi(*expected_status), result.status) << golden_case << ": exit status";

    for (const std::string& name : output_files) {
        auto expected = read_file(golden_dir + "/" + name);
        ASSERT_TRUE(expected.has_value()) << "missing golden " << golden_dir << "/" << name;
        auto actual = read_file(dir + "/" + name);
        ASSERT_TRUE(actual.has_value()) << golden_case << ": " << name << " was not written";
        EXPECT_EQ(crlf ? with_crlf(*expected) : *expected, *actual) << golden_case << ": " << name;
    }
}

}  // namespace kestrix::testing
