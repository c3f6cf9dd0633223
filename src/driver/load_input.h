// Reading the whole input file into memory.
#pragma once

#include <cstddef>
#include <cstdint>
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
    out_of_memory,  // the file does not fit in the memory available
};

// Reads the input file (the alternate name is tried when the first cannot be
// opened and the name had no extension).
LoadOutcome load_input(const FileNames& names, InputBuffer& buffer);

}  // namespace kestrix
