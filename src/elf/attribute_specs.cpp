#include "elf/attribute_specs.h"

#include "elf/dwarf_codes.h"
#include "elf/leb128.h"

namespace kestrix::elf {

void decode_attribute_specs(ByteCursor specs, std::vector<DeclaredAttribute>& out, bool implicit_values) {
    for (;;) {
        const std::uint32_t name = read_uleb128(specs);
        const std::uint32_t form = read_uleb128(specs);
        if (name == 0 && form == 0) return;
        std::int64_t implicit_value = 0;
        if (implicit_values && form == DW_FORM_implicit_const) implicit_value = read_sleb128_64(specs);
        out.push_back(DeclaredAttribute{name, form, specs.failed(), implicit_value});
        // Every pair that is read moves the cursor on; a failed cursor reads
        // 0 0 next.
    }
}

}  // namespace kestrix::elf
