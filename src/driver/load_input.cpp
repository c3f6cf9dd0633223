#include "driver/load_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kestrix {

namespace {

// Bytes asked of the file per read: one request of several gigabytes is not
// served whole by every C runtime.
constexpr std::size_t read_chunk = std::size_t{1} << 24;

// Asks for the buffer to be backed by large (2 MB) pages where the system
// offers them on request. Every 4 KB page of a fresh buffer costs a fault
// when the read first fills it and, on virtual machines that shadow the
// page tables, another trap when the reader first touches it: for a module
// of 100 MB that is more time than the conversion itself. Only the whole
// large pages inside the buffer are advised; elsewhere this does nothing.
void advise_large_pages([[maybe_unused]] std::uint8_t* data, [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t large_page = std::uintptr_t{1} << 21;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + large_page - 1) & ~(large_page - 1);
    const std::uintptr_t last = (start + size) & ~(large_page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

// Room for at least `wanted` bytes, keeping the `used` bytes already read.
// False, with the buffer as it was, when the memory is not there.
bool grow(InputBuffer& buffer, std::size_t& capacity, std::size_t used, std::size_t wanted) {
    std::unique_ptr<std::uint8_t[]> larger(new (std::nothrow) std::uint8_t[wanted]);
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

enum class ReadOutcome { not_opened, read, out_of_memory };

ReadOutcome read_whole_file(const std::string& name, InputBuffer& buffer) {
    OpenedFile f{std::fopen(name.c_str(), "rb")};
    if (!f.file) return ReadOutcome::not_opened;
    buffer = InputBuffer{};
    // The file is read to its end whatever its size; the size on disk only
    // sizes the buffer up front, so that a large module is neither copied
    // while the buffer grows nor held twice.
    std::error_code size_error;
    const auto size_hint = std::filesystem::file_size(name, size_error);
    std::size_t capacity = 0;
    if (!size_error) {
        if (size_hint >= static_cast<std::uintmax_t>(static_cast<std::size_t>(-1))) return ReadOutcome::out_of_memory;
        if (!grow(buffer, capacity, 0, static_cast<std::size_t>(size_hint) + 1)) return ReadOutcome::out_of_memory;
    }
    std::size_t used = 0;
    for (;;) {
        if (used == capacity) {
            const std::size_t wanted = next_capacity(capacity, used);
            if (wanted == used || !grow(buffer, capacity, used, wanted)) {
                buffer = InputBuffer{};
                return ReadOutcome::out_of_memory;
            }
        }
        const std::size_t request = std::min(capacity - used, read_chunk);
        const std::size_t got = std::fread(buffer.bytes.get() + used, 1, request, f.file);
        used += got;
        if (got < request) break;
    }
    buffer.size = used;
    return ReadOutcome::read;
}

}  // namespace

LoadOutcome load_input(const FileNames& names, InputBuffer& buffer) {
    ReadOutcome outcome = read_whole_file(names.input_name, buffer);
    if (outcome == ReadOutcome::not_opened && !names.had_extension)
        outcome = read_whole_file(names.alternate_input_name, buffer);
    if (outcome == ReadOutcome::out_of_memory) return LoadOutcome::out_of_memory;
    return outcome == ReadOutcome::read && buffer.size != 0 ? LoadOutcome::loaded : LoadOutcome::missing;
}

}  // namespace kestrix
