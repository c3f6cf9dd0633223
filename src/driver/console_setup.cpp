#include "driver/console_setup.h"

#include <string_view>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <string>
#endif

namespace kestrix {

bool is_utf8_codeset(const char* codeset) {
    if (!codeset) return false;
    std::string_view name(codeset);
    return name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8";
}

#ifdef _WIN32

// Only a real console has a code page; GetConsoleMode fails for a pipe or
// a file, whose bytes stay as they are.
ConsoleSetup prepare_console(std::FILE* out) {
    ConsoleSetup setup;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return setup;
    UINT current = GetConsoleOutputCP();
    if (current != 932 && SetConsoleOutputCP(932)) setup.previous_code_page = current;
    return setup;
}

void restore_console(const ConsoleSetup& setup) {
    if (setup.previous_code_page != 0) SetConsoleOutputCP(setup.previous_code_page);
}

#else

// The user's character set is asked of the environment's locale
// (LC_ALL, LC_CTYPE, LANG) and the program's own locale is put back at
// once, so nothing else in the run depends on the environment.
ConsoleSetup prepare_console(std::FILE* out) {
    ConsoleSetup setup;
    if (!isatty(fileno(out))) return setup;
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = current ? current : "C";
    if (std::setlocale(LC_CTYPE, "")) setup.utf8_terminal = is_utf8_codeset(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, saved.c_str());
    return setup;
}

void restore_console(const ConsoleSetup&) {}

#endif

}  // namespace kestrix
