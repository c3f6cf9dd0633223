// Makes the Japanese messages readable where the console would show their
// Shift-JIS bytes as noise, without changing the bytes that go to a pipe or
// a file:
// - Windows: when standard output is a console, its output code page is set
//   to 932 (Shift-JIS) for the run and restored afterwards;
// - elsewhere: when standard output is a terminal whose locale's character
//   set is UTF-8, the messages are written in UTF-8 instead.
#pragma once

#include <cstdio>

namespace kestrix {

struct ConsoleSetup {
    bool utf8_terminal = false;           // write the UTF-8 twins of the messages
    unsigned previous_code_page = 0;      // Windows: the code page to restore (0: none)
};

// Looks at `out` and prepares the console as above.
ConsoleSetup prepare_console(std::FILE* out);
// Undoes what prepare_console changed.
void restore_console(const ConsoleSetup& setup);

// Whether a locale's character set name (nl_langinfo(CODESET)) is UTF-8.
bool is_utf8_codeset(const char* codeset);

}  // namespace kestrix
