// Builds test inputs byte by byte: big-endian numbers, LEB128 numbers and
// texts appended to a buffer, one call per field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix::testing {

std::vector<std::uint8_t> uleb128(std::uint64_t value);
std::vector<std::uint8_t> sleb128(std::int64_t value);

struct ByteWriter {
    std::vector<std::uint8_t> bytes;

    ByteWriter& u8(std::uint8_t value);
    ByteWriter& be16(std::uint16_t value);
    ByteWriter& be32(std::uint32_t value);
    // Big-endian, `size` bytes (0 to 8).
    ByteWriter& be(std::uint64_t value, std::size_t size);
    // `size` bytes (0 to 8) in the writer's order: big-endian unless
    // little_endian is set (ELF and DWARF of a little-endian file).
    bool little_endian = false;
    ByteWriter& number(std::uint64_t value, std::size_t size);
    ByteWriter& uleb(std::uint64_t value);
    ByteWriter& sleb(std::int64_t value);
    // The characters without a terminator.
    ByteWriter& text(std::string_view chars);
    // The characters and a terminating zero.
    ByteWriter& cstring(std::string_view chars);
    ByteWriter& append(const std::vector<std::uint8_t>& more);
    ByteWriter& fill(std::size_t count, std::uint8_t value);

    std::size_t size() const { return bytes.size(); }
    // Overwrites four bytes at `at` with a big-endian value.
    void patch_be32(std::size_t at, std::uint32_t value);
    // The same in the writer's order.
    void patch_u32(std::size_t at, std::uint32_t value);
};

// The bytes as a string, for write_file.
std::string as_string(const std::vector<std::uint8_t>& bytes);

}  // namespace kestrix::testing
