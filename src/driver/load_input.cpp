#include "driver/load_input.h"

#include <cstdio>

namespace kestrix {

namespace {

bool read_whole_file(const std::string& name, std::vector<std::uint8_t>& buffer) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    buffer.clear();
    std::uint8_t chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) buffer.insert(buffer.end(), chunk, chunk + got);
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
