// State of one SYSROF conversion: the payload of the logical record last
// read, the address width and section bases from the module records, and
// what the debug-record handlers carry from one record to the next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/byte_cursor.h"
#include "driver/conversion_context.h"
#include "sysrof/sysrof_codes.h"

namespace kestrix::sysrof {

constexpr std::size_t record_payload_size = 65536;

struct SysrofState {
    explicit SysrofState(ConversionContext& conversion) : context(conversion) {}

    ConversionContext& context;

    // The parts of the context the readers write to.
    RunState& run() const { return context.run; }
    OutStream& line_file() const { return context.files.line_file; }
    OutStream& symbol_file() const { return context.files.symbol_file; }

    // Payload of the last logical record made of several physical records
    // (a record of one physical record is read in place). Writes wrap at
    // 65536, so a longer record keeps only its last bytes at the front. The
    // buffer grows to the longest payload met, up to 65536 bytes.
    std::vector<std::uint8_t> record_payload;
    std::size_t payload_length = 0;  // bytes of the payload in use (at most 65536)

    std::uint8_t address_width = 0;
    // Start address per section number; numbers past the end have start 0.
    // Grows to the highest section number defined.
    std::vector<std::uint32_t> section_base_table;

    std::string current_file_name;
    std::string scope_name;
    std::string symbol_name;
    std::uint32_t symbol_address = 0;
    std::optional<SymbolKind> pending_symbol_kind;
};

// Inline, like the two readers below: every line record and symbol reads
// them.
inline std::uint32_t section_base(const SysrofState& state, std::uint16_t section) {
    return section < state.section_base_table.size() ? state.section_base_table[section] : 0;
}
void set_section_base(SysrofState& state, std::uint16_t section, std::uint32_t start);

// An address field of a width other than 1, 2 or 4.
std::uint32_t read_odd_address_field(ByteCursor& cursor, std::uint8_t address_width);

// Reads an address-sized field of the current address width.
inline std::uint32_t read_address_field(ByteCursor& cursor, std::uint8_t address_width) {
    switch (address_width) {
        case 4: return cursor.be32();
        case 2: return cursor.be16();
        case 1: return cursor.u8();
        default: return read_odd_address_field(cursor, address_width);
    }
}

}  // namespace kestrix::sysrof
