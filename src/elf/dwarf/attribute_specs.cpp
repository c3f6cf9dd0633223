#include "elf/dwarf/attribute_specs.h"

#include "elf/dwarf/leb128.h"

namespace kestrix::elf {

void decode_attribute_specs(ByteCursor specs, std::vector<DeclaredAttribute>& out, const FormRules& forms) {
    for (;;) {
        const std::uint32_t name = read_uleb128(specs);
        const std::uint32_t form = read_uleb128(specs);
        if (name == 0 && form == 0) return;
        const FormLayout layout = form_layout(forms, form);
        std::int64_t implicit_value = 0;
        if (layout.size == FormSize::implicit) implicit_value = read_sleb128_64(specs);
        out.push_back(DeclaredAttribute{name, form, specs.failed(), is_block_form(form), layout, implicit_value});
        // Every pair that is read moves the cursor on; a failed cursor reads
        // 0 0 next.
    }
}

}  // namespace kestrix::elf
