/*
 * Formats printf-style text into strings, turns system error numbers into reasons, and gathers
 * console and output-file text in OutStream, which records the first failure's errno and reports
 * it when closed. open_text_file resets a stream before binding it to a new unbuffered file; flush
 * writes the gathered text, and close flushes before closing only a file the stream owns.
 */
#include "driver/out_stream.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <vector>

namespace kestrix {

std::string vformat_text(const char* fmt, va_list args) {
    char local[512];
    va_list again;
    // The first vsnprintf consumes args, so a copy is kept for a second pass: a 600-character
    // result gives needed 600, too big for 512, and is redone into 601 bytes; a negative needed
    // yields an empty string.
    va_copy(again, args);
    const int needed = std::vsnprintf(local, sizeof local, fmt, args);
    std::string text;
    if (needed >= 0 && static_cast<std::size_t>(needed) < sizeof local) {
        text.assign(local, static_cast<std::size_t>(needed));
    } else if (needed >= 0) {
        std::vector<char> big(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, again);
        text.assign(big.data(), static_cast<std::size_t>(needed));
    }
    va_end(again);
    return text;
}

std::string format_text(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformat_text(fmt, args);
    va_end(args);
    return text;
}

std::string system_reason(int error) {
    if (error == 0) return "unknown error";
    return std::strerror(error);
}

int open_error(int error, const std::string& name) {
    std::error_code ignored;
    // Opening a directory can fail with EACCES; returning EISDIR makes the detail line name it as
    // a directory.
    if (error == EACCES && std::filesystem::is_directory(name, ignored)) return EISDIR;
    return error;
}

void OutStream::format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    write(vformat_text(fmt, args));
    va_end(args);
}

void OutStream::write_block(std::string_view bytes) {
    if (!file || bytes.size() < flush_threshold) return write(bytes);
    // Pending buffered text goes out first so that bytes keep their order; blocks at or above
    // flush_threshold then bypass the buffer.
    flush();
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) note_failure();
    if (std::fflush(file) != 0) note_failure();
}

void OutStream::note_failure() {
    // Only the first failure's error number is kept.
    if (!failed) error = errno;
    failed = true;
}

void OutStream::flush() {
    if (!file) return;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file) != text.size()) note_failure();
    text.clear();
    if (std::fflush(file) != 0) note_failure();
}

bool OutStream::close() {
    if (file) {
        flush();
        if (owns_file && std::fclose(file) != 0) note_failure();
        file = nullptr;
        owns_file = false;
    }
    return !failed;
}

bool open_text_file(OutStream& out, const std::string& name) {
    out.close();
    out.text.clear();
    out.failed = false;
    out.error = 0;
    errno = 0;
    std::FILE* f = std::fopen(name.c_str(), "w");
    if (!f) {
        out.failed = true;
        out.error = open_error(errno, name);
        return false;
    }
    // The stream gathers its own blocks: stdio passes them on in one write
    // each rather than splitting them at its buffer.
    std::setvbuf(f, nullptr, _IONBF, 0);
    out.file = f;
    out.owns_file = true;
    return true;
}

// Both render from the last digit backwards into a small buffer and append
// it in one piece.
void append_hex(std::string& out, std::uint64_t value, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    char buffer[16];
    char* first = buffer + sizeof buffer;
    do {
        *--first = hex[value & 0xF];
        value >>= 4;
    } while (value != 0);
    // Zero padding stops at 16 digits, and a value wider than digits keeps all its digits: 0x1F
    // with 4 gives "001F".
    const char* zeros_end = buffer + sizeof buffer - (digits < 16 ? digits : 16);
    while (first > zeros_end) *--first = '0';
    out.append(first, static_cast<std::size_t>(buffer + sizeof buffer - first));
}

void append_decimal(std::string& out, std::int64_t value) {
    char buffer[24];
    char* first = buffer + sizeof buffer;
    // Negating in unsigned arithmetic keeps the smallest int64 value from overflowing.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--first = '-';
    out.append(first, static_cast<std::size_t>(buffer + sizeof buffer - first));
}

}  // namespace kestrix
