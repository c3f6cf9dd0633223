/*
 * Appends encoded numbers and text to one growing byte vector, so tests can lay out binary inputs
 * field by field. The free functions uleb128 and sleb128 produce LEB128 byte sequences, which uleb
 * and sleb append through append. Each appending method returns the writer, so calls chain. be
 * always writes the most significant byte first, number picks the order from little_endian, and
 * the patch methods overwrite four bytes already written, for lengths known only once later fields
 * exist.
 */
#include "support/byte_writer.h"

namespace kestrix::testing {

// Seven bits per byte, lowest first, with the high bit set while more follow: 300 gives 0xAC then
// 0x02, and 0 still gives one byte, 0x00, because the loop runs at least once.
std::vector<std::uint8_t> uleb128(std::uint64_t value) {
    std::vector<std::uint8_t> out;
    do {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0) byte |= 0x80;
        out.push_back(byte);
    } while (value != 0);
    return out;
}

std::vector<std::uint8_t> sleb128(std::int64_t value) {
    std::vector<std::uint8_t> out;
    for (;;) {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;  // arithmetic shift keeps the sign
        // It stops only when the rest is pure sign and bit 6 of this byte agrees with it: -2 gives
        // 0x7E alone, but 64 gives 0xC0 then 0x00, because 0x40 alone would read back as negative.
        const bool done = (value == 0 && !(byte & 0x40)) || (value == -1 && (byte & 0x40));
        if (!done) byte |= 0x80;
        out.push_back(byte);
        if (done) return out;
    }
}

ByteWriter& ByteWriter::u8(std::uint8_t value) {
    bytes.push_back(value);
    return *this;
}

ByteWriter& ByteWriter::be16(std::uint16_t value) { return be(value, 2); }

ByteWriter& ByteWriter::be32(std::uint32_t value) { return be(value, 4); }

ByteWriter& ByteWriter::be(std::uint64_t value, std::size_t size) {
    // The most significant of the low `size` bytes comes first: 0x0102 with size 2 gives 0x01 then
    // 0x02, and size 0 writes nothing.
    for (std::size_t i = size; i > 0; --i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * (i - 1))));
    return *this;
}

ByteWriter& ByteWriter::uleb(std::uint64_t value) { return append(uleb128(value)); }

ByteWriter& ByteWriter::sleb(std::int64_t value) { return append(sleb128(value)); }

ByteWriter& ByteWriter::text(std::string_view chars) {
    bytes.insert(bytes.end(), chars.begin(), chars.end());
    return *this;
}

ByteWriter& ByteWriter::cstring(std::string_view chars) { return text(chars).u8(0); }

ByteWriter& ByteWriter::append(const std::vector<std::uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
}

ByteWriter& ByteWriter::fill(std::size_t count, std::uint8_t value) {
    bytes.insert(bytes.end(), count, value);
    return *this;
}

void ByteWriter::patch_be32(std::size_t at, std::uint32_t value) {
    // at() throws std::out_of_range if the four bytes run past the end.
    for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
}

std::string as_string(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

ByteWriter& ByteWriter::number(std::uint64_t value, std::size_t size) {
    if (!little_endian) return be(value, size);
    // Least significant byte first: 0x0102 with size 2 gives 0x02 then 0x01.
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
}

void ByteWriter::patch_u32(std::size_t at, std::uint32_t value) {
    if (!little_endian) return patch_be32(at, value);
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace kestrix::testing
