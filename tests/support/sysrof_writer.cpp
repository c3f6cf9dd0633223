/*
 * Builds SYSROF bytes in two layers. Each record method assembles a payload and hands it to
 * record(), which cuts it into physical records that physical() frames with type, length and
 * checksum bytes. Address-sized fields come from address(), which uses the width stored by
 * header(). header() therefore has to come before records holding addresses, or those records use
 * the default width of 4.
 */
#include "support/sysrof_writer.h"

#include <algorithm>

namespace kestrix::testing {

std::string be16(std::uint16_t value) {
    return std::string{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

std::string counted(const std::string& text) { return static_cast<char>(text.size()) + text; }

// Writes the low bytes of value big-endian, with zero bytes in front past four. Width 6 and 0x1234
// give 00 00 00 00 12 34; width 2 and 0x12345 give 23 45.
std::string SysrofWriter::address(std::uint32_t value) const {
    std::string out;
    for (unsigned i = width; i > 0; --i) out += static_cast<char>(i <= 4 ? (value >> (8 * (i - 1))) & 0xFF : 0);
    return out;
}

SysrofWriter& SysrofWriter::physical(std::uint8_t type_byte, std::uint8_t length, const std::string& payload,
                                     int checksum) {
    // The checksum is 0xFF minus the byte sum of type, length and payload, so all the bytes, the
    // checksum included, add up to 0xFF modulo 256. A non-negative checksum argument is written in
    // its place.
    std::uint8_t sum = static_cast<std::uint8_t>(type_byte + length);
    for (char c : payload) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    bytes += static_cast<char>(type_byte);
    bytes += static_cast<char>(length);
    bytes += payload;
    bytes += static_cast<char>(checksum >= 0 ? checksum : static_cast<std::uint8_t>(0xFF - sum));
    return *this;
}

SysrofWriter& SysrofWriter::record(std::uint8_t type, const std::string& payload, std::size_t chunk) {
    std::size_t at = 0;
    // A do-while loop, so an empty payload still gives one physical record. Every piece's type
    // byte is 0x00 except the last, which carries the type with bit 7 set. A 300-byte payload at
    // chunk 252 gives 252 bytes with length 255, then 48 bytes with length 51.
    do {
        std::size_t n = std::min(chunk, payload.size() - at);
        bool last = at + n == payload.size();
        std::uint8_t type_byte = static_cast<std::uint8_t>(last ? (type | 0x80) : 0x00);
        physical(type_byte, static_cast<std::uint8_t>(n + 3), payload.substr(at, n));
        at += n;
    } while (at < payload.size());
    return *this;
}

SysrofWriter& SysrofWriter::header(unsigned version_tens, unsigned version_units, unsigned address_width) {
    width = address_width;
    std::string payload(22, '\0');
    // 0x30 | n writes the digit n as ASCII for n from 0 to 9. The width goes to bits 3 to 6 of
    // byte 21, so width 2 gives 0x10.
    payload[16] = static_cast<char>(0x30 | version_tens);
    payload[17] = static_cast<char>(0x30 | version_units);
    payload[21] = static_cast<char>((address_width & 0x0F) << 3);
    return record(0x04, payload);
}

SysrofWriter& SysrofWriter::sections(const std::vector<std::pair<std::uint16_t, std::uint32_t>>& starts) {
    std::string payload(3, '\0');
    payload += be16(static_cast<std::uint16_t>(starts.size()));
    for (const auto& [number, start] : starts) {
        std::string entry = be16(number) + address(start) + address(0);
        // Each section entry is padded or cut to 10 bytes: width 4 fills it exactly (2 + 4 + 4),
        // and width 2 leaves four zero bytes.
        entry.resize(10, '\0');
        payload += entry;
    }
    return record(0x30, payload);
}

SysrofWriter& SysrofWriter::source_file(const std::string& name, bool keep_whole) {
    std::string payload(4, '\0');
    payload += static_cast<char>(keep_whole ? 0x80 : 0x00);
    payload += counted(name);
    return record(0x40, payload);
}

SysrofWriter& SysrofWriter::line_numbers(const std::vector<LineEntry>& entries) {
    std::string payload = be16(static_cast<std::uint16_t>(entries.size()));
    for (const LineEntry& e : entries) {
        payload += be16(e.kind) + be16(e.line) + be16(e.section) + address(e.offset) + address(0) + be16(e.items);
        // Each entry is followed by its items as four-byte groups, filled with 0x5A.
        payload += std::string(4u * e.items, '\x5A');
    }
    return record(0x38, payload);
}

SysrofWriter& SysrofWriter::symbol(unsigned kind, const std::string& name, std::uint16_t scope_selector,
                                   std::uint8_t symbol_class, std::uint16_t section, std::uint32_t offset,
                                   const std::string& external_name, std::uint8_t flag_bit0) {
    std::string payload;
    // Bit 0 of the first byte holds flag_bit0, and the bits above it hold the kind.
    payload += static_cast<char>((kind << 1) | (flag_bit0 & 1));
    payload += std::string(2, '\0');
    payload += counted(name);
    payload += be16(scope_selector);
    payload += static_cast<char>(symbol_class);
    payload += address(0);
    payload += be16(section);
    payload += address(offset);
    if (symbol_class == 2) payload += counted(external_name);
    return record(0x34, payload);
}

SysrofWriter& SysrofWriter::type(std::uint8_t code, std::uint32_t size) {
    return record(0x44, static_cast<char>(code) + address(size));
}

SysrofWriter& SysrofWriter::array(const std::vector<Dimension>& dimensions) {
    std::string payload = address(0);
    payload += static_cast<char>(dimensions.size());
    for (const Dimension& d : dimensions) {
        std::string entry;
        entry += '\0';
        entry += static_cast<char>(d.flags);
        entry += address(d.bound);
        // Each dimension takes 11 bytes: a zero byte, the flags, the bound, then zero padding.
        entry.resize(11, '\0');
        payload += entry;
    }
    return record(0x4E, payload);
}

}  // namespace kestrix::testing
