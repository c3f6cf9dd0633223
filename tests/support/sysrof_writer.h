// Builds SYSROF load modules for tests: a call per record, with the framing
// (type byte, length byte, checksum) and continuation records done here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrix::testing {

struct LineEntry {
    std::uint16_t kind = 0;
    std::uint16_t line = 0;
    std::uint16_t section = 0;
    std::uint32_t offset = 0;
    std::uint16_t items = 0;  // 4-byte items after the entry
};

struct Dimension {
    std::uint8_t flags = 0;  // 0xC0 bits set: no bound
    std::uint32_t bound = 0;
};

struct SysrofWriter {
    std::string bytes;
    unsigned width = 4;  // address width used for address-sized fields

    // One logical record; its payload is split into physical records of at
    // most `chunk` payload bytes (all but the last with bit 7 clear).
    SysrofWriter& record(std::uint8_t type, const std::string& payload, std::size_t chunk = 252);
    // One physical record with the given type byte and length byte and a
    // correct checksum, or `checksum` when given.
    SysrofWriter& physical(std::uint8_t type_byte, std::uint8_t length, const std::string& payload,
                           int checksum = -1);

    SysrofWriter& header(unsigned version_tens = 0, unsigned version_units = 2, unsigned address_width = 4);
    SysrofWriter& sections(const std::vector<std::pair<std::uint16_t, std::uint32_t>>& starts);
    SysrofWriter& source_file(const std::string& name, bool keep_whole = false);
    SysrofWriter& line_numbers(const std::vector<LineEntry>& entries);
    // Symbol record; `external_name` is written for class 2 only.
    SysrofWriter& symbol(unsigned kind, const std::string& name, std::uint16_t scope_selector,
                         std::uint8_t symbol_class, std::uint16_t section, std::uint32_t offset,
                         const std::string& external_name = "", std::uint8_t flag_bit0 = 1);
    SysrofWriter& type(std::uint8_t code, std::uint32_t size);
    SysrofWriter& array(const std::vector<Dimension>& dimensions);

    std::string address(std::uint32_t value) const;  // big-endian, `width` bytes
};

std::string be16(std::uint16_t value);
std::string counted(const std::string& text);

}  // namespace kestrix::testing
