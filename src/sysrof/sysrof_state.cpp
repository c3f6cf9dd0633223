#include "sysrof/sysrof_state.h"

#include "driver/field_readers.h"

namespace kestrix::sysrof {

ByteCursor payload_cursor(const SysrofState& state) {
    return cursor_over(ByteView{state.record_payload.data(), state.payload_length});
}

std::uint32_t section_base(const SysrofState& state, std::uint16_t section) {
    return section < state.section_base_table.size() ? state.section_base_table[section] : 0;
}

void set_section_base(SysrofState& state, std::uint16_t section, std::uint32_t start) {
    if (section >= state.section_base_table.size()) state.section_base_table.resize(std::size_t{section} + 1);
    state.section_base_table[section] = start;
}

// Widths 1, 2 and 4 are the ones compilers write. Any other width from the
// header is still read as a big-endian number of that many bytes, keeping
// its low 32 bits (width 0 gives 0 and takes no bytes), so the fields after
// it stay where the record layout puts them.
std::uint32_t read_address_field(ByteCursor& cursor, std::uint8_t address_width) {
    std::uint32_t value = 0;
    if (address_width == 1 || address_width == 2 || address_width == 4) {
        read_be_field(cursor, value, address_width);
        return value;
    }
    for (unsigned i = 0; i < address_width; ++i) value = (value << 8) | cursor.u8();
    return value;
}

}  // namespace kestrix::sysrof
