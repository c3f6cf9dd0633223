// Reading the whole input file into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "driver/command_line.h"

namespace kestrix {

// Alignment of the input buffer: the size of a large memory page, so that a
// large module can lie in large pages (see load_input.cpp).
inline constexpr std::size_t input_alignment = std::size_t{1} << 21;

// Frees input bytes allocated with input_alignment.
struct AlignedBytesDelete {
    void operator()(std::uint8_t* bytes) const;
};

// The whole input file. The bytes are not cleared before they are read: a
// large module is written into memory once, by the read itself.
struct InputBuffer {
    std::unique_ptr<std::uint8_t[], AlignedBytesDelete> bytes;
    std::size_t size = 0;
};

enum class LoadOutcome {
    loaded,
    missing,        // neither name opens, or the file is empty
    read_failed,    // a read of the file failed before its end
    out_of_memory,  // the file does not fit in the memory available
};

// One read of up to `bytes` bytes of `file` into `into`: the bytes read and,
// when the read failed rather than met the end of the file, the system's
// error number.
struct ChunkRead {
    std::size_t got = 0;
    int error = 0;
};
using ReadChunk = std::function<ChunkRead(std::FILE* file, std::uint8_t* into, std::size_t bytes)>;

// The C library's read (fread; ferror and errno tell a failure from the end).
ChunkRead read_file_chunk(std::FILE* file, std::uint8_t* into, std::size_t bytes);

// Reads the input file (the alternate name is tried when the first cannot be
// opened and the name had no extension) with `read`, which tests replace to
// make a read fail. Unless the file was loaded, `detail` says which file and
// why (notices.h), for the line after the failure message.
LoadOutcome load_input(const FileNames& names, InputBuffer& buffer, std::string& detail,
                       const ReadChunk& read = read_file_chunk);

}  // namespace kestrix
