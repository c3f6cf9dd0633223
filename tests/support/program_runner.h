// Runs the built kestrix executable in a scratch directory and compares what
// it wrote with the golden files under tests/golden/<case>/.
//
// Naming rule: every test that runs the program (run_program) lives in a
// test suite whose name ends in "Golden" (golden cases) or "Program" (other
// runs of the real executable), e.g. ElfGolden, Ieee695Golden, Program. The
// Windows build is tested by running exactly those suites again against
// kestrix.exe under wine (gtest filter "*Golden.*:*Program.*", see
// tests/CMakeLists.txt), so run_program fails a test whose suite breaks the
// rule. Write such tests with platform_text() and host_path() so that one
// expectation serves both platforms; never keep a second copy of a golden.
//
// Environment:
//   KESTRIX_EXE          command that starts the program (default: the built
//                        executable), e.g. "wine /path/kestrix.exe"
//   KESTRIX_PROGRAM_ECHO what the program echoes as its own path (default:
//                        the KESTRIX_EXE command's last word); under wine the
//                        Windows path, e.g. Z:\path\kestrix.exe
//   KESTRIX_CRLF=1       expect "\r\n" line ends in files and on the console
//   KESTRIX_WINDOWS=1    the program is the Windows build: "\" in the names
//                        it is given separates directories (see host_path)
//   KESTRIX_UPDATE_GOLDEN=1  write the golden files from this run instead of
//                        comparing (review every byte before committing)
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrix::testing {

// A fresh directory under the system's temporary folder, removed with its
// contents at the end of the scope.
struct ScratchDir {
    std::string path;
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

void write_file(const std::string& path, const std::string& bytes);
std::optional<std::string> read_file(const std::string& path);

struct ProgramResult {
    int status = 0;       // exit status as the shell sees it (-1 is 255)
    std::string console;  // standard output
};

// Runs the program with `args` (not including the program path) in `dir`.
// `shell_setup`, when given, is run by the same POSIX shell just before the
// program (e.g. "ulimit -f 4; trap '' XFSZ; ").
ProgramResult run_program(const std::string& dir, const std::vector<std::string>& args,
                          const std::string& shell_setup = {});

// `text` as one word of a POSIX shell command, in single quotes.
std::string shell_quote(const std::string& text);

// True when the program is the Windows build (KESTRIX_WINDOWS=1).
bool windows_program();

// `text` with the line ends the program writes on this platform ("\r\n"
// when KESTRIX_CRLF=1).
std::string platform_text(const std::string& text);

// The system's text for an error number, as the program's failure detail
// lines show it (strerror). The C runtimes of the Linux and the Windows
// program give the same texts for the numbers that the tests bring about
// (ENOENT, EISDIR, EFBIG, ENOMEM); which number a case brings about can
// differ between the systems.
std::string reason_text(int error);

// The program path that the program echoes after "usage: ".
std::string program_echo();

// The file on this machine that `name`, given to the program running in
// `dir`, stands for: on Windows (KESTRIX_WINDOWS=1) "\" separates
// directories, elsewhere it is an ordinary character of one file name.
std::string host_path(const std::string& dir, const std::string& name);

// Compares the run and the named output files (paths relative to `dir`) with
// tests/golden/<golden_case>/: "console.txt" (with @PROGRAM@ standing for
// the program path), "status.txt" and one file per output file name.
void expect_golden(const std::string& golden_case, const std::string& dir, const ProgramResult& result,
                   const std::vector<std::string>& output_files);

}  // namespace kestrix::testing
