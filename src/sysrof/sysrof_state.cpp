#include "sysrof/sysrof_state.h"

namespace kestrix::sysrof {

void set_section_base(SysrofState& state, std::uint16_t section, std::uint32_t start) {
    if (section >= state.section_base_table.size()) state.section_base_table.resize(std::size_t{section} + 1);
    state.section_base_table[section] = start;
}

// Widths 1, 2 and 4 are the ones compilers write. Any other width from the
// header is still read as a big-endian number of that many bytes, keeping
// its low 32 bits (width 0 gives 0 and takes no bytes), so the fields after
// it stay where the record layout puts them.
std::uint32_t read_odd_address_field(ByteCursor& cursor, std::uint8_t address_width) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < address_width; ++i) value = (value << 8) | cursor.u8();
    return value;
}

}  // namespace kestrix::sysrof
