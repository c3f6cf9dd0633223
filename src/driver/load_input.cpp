#include "driver/load_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "driver/notices.h"
#include "driver/out_stream.h"

namespace kestrix {

namespace {

// Bytes asked of the file per read: one request of several gigabytes is not
// served whole by every C runtime.
constexpr std::size_t read_chunk = std::size_t{1} << 24;

// Asks the system to back the buffer with large pages where it can. A large
// module read into small pages costs a page fault and later a translation
// miss per 4 KB, which on some machines (virtual ones above all) takes longer
// than reading and converting the bytes; large pages take that cost once per
// 2 MB. Only a hint: where it is refused, the buffer works as it is.
void advise_large_pages([[maybe_unused]] std::uint8_t* bytes, [[maybe_unused]] std::size_t size) {
#ifdef __linux__
    if (size >= input_alignment) madvise(bytes, size, MADV_HUGEPAGE);
#endif
}

// Room for at least `wanted` bytes, keeping the `used` bytes already read.
// False, with the buffer as it was, when the memory is not there.
bool grow(InputBuffer& buffer, std::size_t& capacity, std::size_t used, std::size_t wanted) {
    std::unique_ptr<std::uint8_t[], AlignedBytesDelete> larger(
        new (std::align_val_t{input_alignment}, std::nothrow) std::uint8_t[wanted]);
    if (!larger) return false;
    advise_large_pages(larger.get(), wanted);
    if (used != 0) std::memcpy(larger.get(), buffer.bytes.get(), used);
    buffer.bytes = std::move(larger);
    capacity = wanted;
    return true;
}

// Doubling past the largest size: nothing can be asked for, so it counts as
// memory that is not there.
std::size_t next_capacity(std::size_t capacity, std::size_t used) {
    const std::size_t most = static_cast<std::size_t>(-1);
    if (capacity > most / 2) return most;
    return std::max(2 * capacity, used + read_chunk);
}

struct OpenedFile {
    std::FILE* file = nullptr;
    ~OpenedFile() {
        if (file) std::fclose(file);
    }
};

enum class ReadOutcome { not_opened, read, read_failed, out_of_memory };

// How reading one name ended, and the system's error number where it failed.
struct FileRead {
    ReadOutcome outcome = ReadOutcome::read;
    int error = 0;
};

FileRead read_whole_file(const std::string& name, InputBuffer& buffer, const ReadChunk& read) {
    errno = 0;
    OpenedFile f{std::fopen(name.c_str(), "rb")};
    if (!f.file) return {ReadOutcome::not_opened, open_error(errno, name)};
    buffer = InputBuffer{};
    // The file is read to its end whatever its size; the size on disk only
    // sizes the buffer up front, so that a large module is neither copied
    // while the buffer grows nor held twice.
    std::error_code size_error;
    const auto size_hint = std::filesystem::file_size(name, size_error);
    std::size_t capacity = 0;
    if (!size_error) {
        if (size_hint >= static_cast<std::uintmax_t>(static_cast<std::size_t>(-1)))
            return {ReadOutcome::out_of_memory, ENOMEM};
        if (!grow(buffer, capacity, 0, static_cast<std::size_t>(size_hint) + 1))
            return {ReadOutcome::out_of_memory, ENOMEM};
    }
    std::size_t used = 0;
    for (;;) {
        if (used == capacity) {
            const std::size_t wanted = next_capacity(capacity, used);
            if (wanted == used || !grow(buffer, capacity, used, wanted)) {
                buffer = InputBuffer{};
                return {ReadOutcome::out_of_memory, ENOMEM};
            }
        }
        const std::size_t request = std::min(capacity - used, read_chunk);
        const ChunkRead chunk = read(f.file, buffer.bytes.get() + used, request);
        // A failed read is not the end of the file: what it left unread
        // would be missing from the conversion.
        if (chunk.error != 0) {
            buffer = InputBuffer{};
            return {ReadOutcome::read_failed, chunk.error};
        }
        used += std::min(chunk.got, request);
        if (chunk.got < request) break;
    }
    buffer.size = used;
    return {};
}

}  // namespace

void AlignedBytesDelete::operator()(std::uint8_t* bytes) const {
    ::operator delete[](bytes, std::align_val_t{input_alignment});
}

ChunkRead read_file_chunk(std::FILE* file, std::uint8_t* into, std::size_t bytes) {
    errno = 0;
    ChunkRead chunk{std::fread(into, 1, bytes, file), 0};
    if (chunk.got < bytes && std::ferror(file)) chunk.error = errno != 0 ? errno : EIO;
    return chunk;
}

LoadOutcome load_input(const FileNames& names, InputBuffer& buffer, std::string& detail, const ReadChunk& read) {
    const std::string* name = &names.input_name;
    FileRead first = read_whole_file(names.input_name, buffer, read);
    FileRead result = first;
    const bool try_alternate = first.outcome == ReadOutcome::not_opened && !names.had_extension;
    if (try_alternate) {
        result = read_whole_file(names.alternate_input_name, buffer, read);
        if (result.outcome != ReadOutcome::not_opened) name = &names.alternate_input_name;
    }
    const char* reason_name = name->c_str();
    switch (result.outcome) {
        case ReadOutcome::not_opened:
            // The message names the first name: so does its reason.
            detail = try_alternate ? format_text(notices::cannot_open_either, reason_name,
                                                 system_reason(first.error).c_str(), names.input_name.c_str(),
                                                 names.alternate_input_name.c_str())
                                   : format_text(notices::cannot_open, reason_name, system_reason(first.error).c_str());
            return LoadOutcome::missing;
        case ReadOutcome::read_failed:
            detail = format_text(notices::cannot_read, reason_name, system_reason(result.error).c_str());
            return LoadOutcome::read_failed;
        case ReadOutcome::out_of_memory:
            detail = format_text(notices::cannot_read, reason_name, system_reason(result.error).c_str());
            return LoadOutcome::out_of_memory;
        case ReadOutcome::read: break;
    }
    if (buffer.size == 0) {
        detail = format_text(notices::empty_input, reason_name);
        return LoadOutcome::missing;
    }
    return LoadOutcome::loaded;
}

}  // namespace kestrix
