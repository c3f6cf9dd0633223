// The console's encoding: the UTF-8 twins of the messages say what their
// Shift-JIS bytes say, a UTF-8 terminal gets the twins, and everything
// else (a pipe, a terminal of another character set) the Shift-JIS bytes.
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "driver/console_setup.h"
#include "driver/messages.h"
#include "support/program_runner.h"
#include "support/sample_modules.h"

namespace kestrix::testing {
namespace {

// The bytes are converted as CP932 through iconv. If iconv cannot convert them, that is reported
// as a test failure, and the output is cut to the bytes written before the failure.
std::string shift_jis_to_utf8(const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv has no CP932";
        return {};
    }
    std::string in = bytes;
    std::string out(bytes.size() * 2 + 16, '\0');
    char* from = in.data();
    std::size_t from_left = in.size();
    char* to = out.data();
    std::size_t to_left = out.size();
    std::size_t done = iconv(cd, &from, &from_left, &to, &to_left);
    iconv_close(cd);
    EXPECT_NE(done, static_cast<std::size_t>(-1)) << "not Shift-JIS: " << bytes;
    // iconv lowers to_left by each byte it writes, so what is left over is the unused tail that is
    // trimmed here.
    out.resize(out.size() - to_left);
    return out;
}

struct Twin {
    const char* name;
    std::string shift_jis;
    std::string utf8;
};

// The order matters because FailureCase::twin indexes this vector: 0 is command_line_too_long, 1
// no_input_name, 2 input_missing_suffix and 3 unexpected_content.
std::vector<Twin> message_twins() {
    using namespace messages;
    return {{"command_line_too_long", command_line_too_long, command_line_too_long_utf8},
            {"no_input_name", no_input_name, no_input_name_utf8},
            {"input_missing_suffix", input_missing_suffix, input_missing_suffix_utf8},
            {"unexpected_content", unexpected_content, unexpected_content_utf8}};
}

TEST(ConsoleMessages, EachUtf8TwinIsItsShiftJisText) {
    for (const Twin& twin : message_twins()) {
        EXPECT_EQ(shift_jis_to_utf8(twin.shift_jis), twin.utf8) << twin.name;
        // Requiring the two texts to differ keeps a Shift-JIS text from passing merely by being
        // identical to its UTF-8 form.
        EXPECT_NE(twin.shift_jis, twin.utf8) << twin.name;
    }
}

TEST(ConsoleMessages, Utf8CodesetNames) {
    EXPECT_TRUE(is_utf8_codeset("UTF-8"));
    EXPECT_TRUE(is_utf8_codeset("utf8"));
    EXPECT_FALSE(is_utf8_codeset("ANSI_X3.4-1968"));
    EXPECT_FALSE(is_utf8_codeset("EUC-JP"));
    EXPECT_FALSE(is_utf8_codeset(""));
    EXPECT_FALSE(is_utf8_codeset(nullptr));
}

// Runs the program in `dir` with LC_ALL=`locale` and standard output on a
// pseudo-terminal (or a pipe); returns what it wrote, with the terminal's
// "\r\n" line ends turned back into "\n".
std::string run_on_console(const std::string& dir, const std::string& locale, const std::vector<std::string>& args,
                           bool terminal) {
    // fds[0] ends up as the parent's read end in both modes: forkpty stores the master side there,
    // and pipe puts its read end there.
    int fds[2] = {-1, -1};
    pid_t child;
    if (terminal) {
        child = forkpty(&fds[0], nullptr, nullptr, nullptr);
    } else {
        if (pipe(fds) != 0) return "pipe failed";
        child = fork();
    }
    if (child < 0) return "fork failed";
    // In the child, the pipe's write end becomes standard output. Exit codes 120 and 121 mark a
    // failed chdir or execv, and either fails the status check below.
    if (child == 0) {
        if (!terminal) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
        }
        if (chdir(dir.c_str()) != 0) _exit(120);
        setenv("LC_ALL", locale.c_str(), 1);
        std::vector<char*> argv;
        std::string exe = KESTRIX_EXE_PATH;
        argv.push_back(exe.data());
        // execv needs mutable char pointers, so the arguments are copied into strings whose data()
        // is writable.
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(121);
    }
    // The parent closes its copy of the write end, or the read loop would never see the end of the
    // pipe.
    if (!terminal) close(fds[1]);
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t got = read(fds[0], chunk, sizeof chunk);
        if (got > 0) {
            text.append(chunk, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // end of a pipe, or EIO once a terminal's last writer is gone
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Every case run through here is a failing conversion, so the program must exit with status
    // 255.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << "status " << status;
    // Only a "\r" directly before "\n" is dropped, so a lone "\r" stays. For example, "a\r\nb"
    // becomes "a\nb".
    if (terminal) {
        std::string plain;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
        text = plain;
    }
    return text;
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct FailureCase {
    const char* what;
    std::vector<std::string> args;
    std::string before_message;  // text of the line before the message
    std::size_t twin;  // index into message_twins()
    std::string after_message;  // the English detail line after it (ASCII in every encoding)
};

// An 1100-character argument exceeds the echo limit. No argument leaves no input name. "prog" has
// no extension, so prog.DBG and then prog.X30 are tried and both are missing. notes.txt holds
// plain text, which each test writes beforehand.
std::vector<FailureCase> failure_cases() {
    return {{"too long", {std::string(1100, 'a')}, "", 0, ""},
            {"no name", {}, "", 1, ""},
            {"missing", {"prog"}, "prog.DBG", 2,
             "prog.DBG: " + reason_text(ENOENT) + " (tried prog.DBG and prog.X30)\n"},
            {"unreadable", {"notes.txt"}, "", 3, ""}};
}

// The terminal tests run the child with LC_ALL=C.UTF-8, so they are skipped where that locale
// cannot be created.
bool have_utf8_locale() {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) return false;
    freelocale(l);
    return true;
}

TEST(TerminalConsole, Utf8TerminalShowsTheMessagesInUtf8) {
    if (!have_utf8_locale()) GTEST_SKIP() << "no C.UTF-8 locale";
    ScratchDir dir;
    write_file(dir.file("notes.txt"), "just some text\n");
    std::vector<Twin> twins = message_twins();
    for (const FailureCase& c : failure_cases()) {
        std::string shown = run_on_console(dir.path, "C.UTF-8", c.args, true);
        // Only the end of the output is compared, because the usage echo comes before the message.
        // The Shift-JIS form must not appear anywhere in it.
        EXPECT_TRUE(ends_with(shown, c.before_message + twins[c.twin].utf8 + c.after_message))
            << c.what << ": " << shown;
        EXPECT_EQ(shown.find(twins[c.twin].shift_jis), std::string::npos) << c.what;
    }
}

TEST(TerminalConsole, OtherTerminalsAndPipesGetShiftJis) {
    if (!have_utf8_locale()) GTEST_SKIP() << "no C.UTF-8 locale";
    ScratchDir dir;
    write_file(dir.file("notes.txt"), "just some text\n");
    std::vector<Twin> twins = message_twins();
    for (const FailureCase& c : failure_cases()) {
        // Both a C-locale terminal and a pipe under C.UTF-8 must give the Shift-JIS bytes, so
        // UTF-8 output needs both a terminal and a UTF-8 locale.
        std::string on_c_terminal = run_on_console(dir.path, "C", c.args, true);
        const std::string expected_end = c.before_message + twins[c.twin].shift_jis + c.after_message;
        EXPECT_TRUE(ends_with(on_c_terminal, expected_end)) << c.what;
        std::string piped = run_on_console(dir.path, "C.UTF-8", c.args, false);
        EXPECT_TRUE(ends_with(piped, expected_end)) << c.what;
    }
}

// A name inside a message is written as it was typed, in the terminal's
// own encoding.
TEST(TerminalConsole, FileNameInAMessageStaysAsTyped) {
    if (!have_utf8_locale()) GTEST_SKIP() << "no C.UTF-8 locale";
    ScratchDir dir;
    // The name already has an extension, so no alternate is tried and no "(tried ...)" part
    // follows. Its UTF-8 bytes appear unchanged, once before the message suffix and again before
    // the reason.
    std::string name = "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88.abs";  // "テスト.abs"
    std::string shown = run_on_console(dir.path, "C.UTF-8", {name}, true);
    EXPECT_TRUE(ends_with(shown, name + messages::input_missing_suffix_utf8 + name + ": " + reason_text(ENOENT) + "\n"))
        << shown;
}

}  // namespace
}  // namespace kestrix::testing
