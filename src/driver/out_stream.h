// Buffered text output for the console and the two output files. Writes
// collect in memory and go to the stream in large blocks; a stream without
// a file keeps everything it was given (tests read it back from `text`).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The printf dialect that vsnprintf follows, for the compiler's format checks:
// mingw-w64's C++ library formats through its own C99 printf (gnu_printf),
// while plain "printf" there would check against the Microsoft runtime's rules.
#ifdef __MINGW_PRINTF_FORMAT
#define KESTRIX_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#else
#define KESTRIX_PRINTF_FORMAT printf
#endif

namespace kestrix {

struct OutStream {
    std::FILE* file = nullptr;  // null: text is kept in `text`
    bool owns_file = false;     // close the file in close()
    // Set for good when a write, flush or close of the file fell short (disk
    // full, file-size limit, an I/O error): the file does not hold all that
    // it was given.
    bool failed = false;
    // The system's error number of the first failure of the file (opening
    // it included): what the failure's detail line names. 0 when unknown.
    int error = 0;
    // Pending bytes, or everything when file is null. A writer of many short
    // lines may append to it in place and then call flush_when_full().
    std::string text;
    // The console is a terminal that shows UTF-8: write_japanese picks the
    // UTF-8 twin of a message (see console_setup.h).
    bool utf8_terminal = false;

    OutStream() = default;
    OutStream(const OutStream&) = delete;
    OutStream& operator=(const OutStream&) = delete;
    ~OutStream() { close(); }

    void write(std::string_view bytes) {
        text.append(bytes);
        flush_when_full();
    }
    // A large block goes to the file as it is, after what is pending,
    // rather than through `text`.
    void write_block(std::string_view bytes);
    void put(char c) {
        text.push_back(c);
        flush_when_full();
    }
    // A Japanese message: its Shift-JIS bytes, or its UTF-8 twin on a UTF-8
    // terminal.
    void write_japanese(std::string_view shift_jis, std::string_view utf8) {
        write(utf8_terminal ? utf8 : shift_jis);
    }
    // printf-style formatting for the fixed texts of the formats; the format
    // is always a literal of this program, never a text from the input.
    // Columns of the output files are rendered with append_hex and
    // append_decimal instead: the Windows C runtimes put a blank before an
    // unsigned number for the ' ' flag ("% 5lu" gives " 10000" there).
    void format(const char* fmt, ...) __attribute__((format(KESTRIX_PRINTF_FORMAT, 2, 3)));
    // Hands the pending bytes to the file once they make a large block.
    void flush_when_full() {
        if (file && text.size() >= flush_threshold) flush();
    }
    void flush();
    // Marks the stream failed, keeping the error number of the first
    // failure (errno as the failed call left it).
    void note_failure();
    // Flushes and, when the stream owns its file, closes it. False when
    // anything given to the stream did not reach the file whole.
    bool close();

    static constexpr std::size_t flush_threshold = 1 << 16;
};

// printf-style formatting into a text, for every formatted text of the
// program: the format is always a literal of this program, never a text
// from the input (input texts go in as "%s" arguments). Empty when the
// format cannot be rendered.
std::string vformat_text(const char* fmt, va_list args) __attribute__((format(KESTRIX_PRINTF_FORMAT, 1, 0)));

// printf-style formatting into a text, as vformat_text.
std::string format_text(const char* fmt, ...) __attribute__((format(KESTRIX_PRINTF_FORMAT, 1, 2)));

// The system's text for an error number ("No such file or directory"), or
// "unknown error" for 0.
std::string system_reason(int error);

// The error number that a failed open of `name` reports: the C library's,
// except that a directory is said to be one (EISDIR) where the library
// reports it as refused access (EACCES), as Windows' does.
int open_error(int error, const std::string& name);

// Creates (or replaces) a file for writing in text mode, with a fresh
// failure mark. False when the file cannot be created (out.error says why).
bool open_text_file(OutStream& out, const std::string& name);

// Appends `value` as upper-case hexadecimal with at least `digits` digits.
void append_hex(std::string& out, std::uint64_t value, int digits);
// Appends `value` in decimal.
void append_decimal(std::string& out, std::int64_t value);

}  // namespace kestrix
