#include "sysrof/module_records.h"

namespace kestrix::sysrof {

bool read_header_record(SysrofState& state, ByteCursor payload) {
    // A header too short to hold its version and width bytes cannot be
    // read and is refused.
    if (!payload.skip(16)) return false;
    std::uint8_t tens = payload.u8() & 0x0F;
    std::uint8_t units = payload.u8() & 0x0F;
    if (payload.skip(3)) {
        state.address_width = static_cast<std::uint8_t>((payload.u8() & 0x78) >> 3);
    }
    if (payload.failed()) return false;
    return tens * 10 + units >= 2;
}

void read_section_record(SysrofState& state, ByteCursor payload) {
    payload.skip(3);
    std::uint32_t count = payload.be16();
    constexpr std::size_t entry_size = 10;
    // Entries are read while they fit in the payload, whatever the count
    // says.
    for (std::uint32_t i = 0; i < count && !payload.failed(); ++i) {
        ByteCursor entry = payload.sub(entry_size);
        std::uint16_t section = entry.be16();
        ByteCursor address = payload.at(entry.position());  // the address may be wider than the entry
        std::uint32_t start = read_address_field(address, state.address_width);
        if (entry.failed() || address.failed()) break;
        set_section_base(state, section, start);
    }
}

}  // namespace kestrix::sysrof
