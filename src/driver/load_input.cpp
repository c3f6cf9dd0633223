#include "driver/load_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace kestrix {

namespace {

// Room for at least `wanted` bytes, keeping the `used` bytes already read.
void grow(InputBuffer& buffer, std::size_t& capacity, std::size_t used, std::size_t wanted) {
    auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
    if (used != 0) std::memcpy(larger.get(), buffer.bytes.get(), used);
    buffer.bytes = std::move(larger);
    capacity = wanted;
}

bool read_whole_file(const std::string& name, InputBuffer& buffer) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    buffer = InputBuffer{};
    // The file is read to its end whatever its size; the size on disk only
    // sizes the buffer up front, so that a large module is neither copied
    // while the buffer grows nor held twice.
    std::error_code size_error;
    const auto size_hint = std::filesystem::file_size(name, size_error);
    std::size_t capacity = 0;
    if (!size_error) grow(buffer, capacity, 0, static_cast<std::size_t>(size_hint) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == capacity) grow(buffer, capacity, used, std::max(2 * capacity, used + (1 << 16)));
        const std::size_t got = std::fread(buffer.bytes.get() + used, 1, capacity - used, f);
        if (got == 0) break;
        used += got;
    }
    buffer.size = used;
    std::fclose(f);
    return true;
}

}  // namespace

bool load_input(const FileNames& names, InputBuffer& buffer) {
    bool opened = read_whole_file(names.input_name, buffer);
    if (!opened && !names.had_extension) opened = read_whole_file(names.alternate_input_name, buffer);
    return opened && buffer.size != 0;
}

}  // namespace kestrix
