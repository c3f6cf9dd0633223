#include "driver/load_input.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace kestrix {

namespace {

bool read_whole_file(const std::string& name, std::vector<std::uint8_t>& buffer) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    buffer.clear();
    // The file is read to its end whatever its size; the size on disk only
    // sizes the buffer up front, so that a large module is neither copied
    // while the buffer grows nor held twice.
    std::error_code size_error;
    auto size_hint = std::filesystem::file_size(name, size_error);
    if (!size_error) buffer.reserve(static_cast<std::size_t>(size_hint) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == buffer.size()) buffer.resize(std::max(buffer.capacity(), used + (1 << 16)));
        std::size_t got = std::fread(buffer.data() + used, 1, buffer.size() - used, f);
        if (got == 0) break;
        used += got;
    }
    buffer.resize(used);
    std::fclose(f);
    return true;
}

}  // namespace

bool load_input(const FileNames& names, std::vector<std::uint8_t>& buffer) {
    bool opened = read_whole_file(names.input_name, buffer);
    if (!opened && !names.had_extension) opened = read_whole_file(names.alternate_input_name, buffer);
    return opened && !buffer.empty();
}

}  // namespace kestrix
