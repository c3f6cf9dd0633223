#include "elf/attribute_specs.h"

#include "elf/leb128.h"

namespace kestrix {

void decode_attribute_specs(ByteCursor specs, std::vector<DeclaredAttribute>& out) {
    for (;;) {
        const std::uint32_t name = read_uleb128(specs);
        const std::uint32_t form = read_uleb128(specs);
        if (name == 0 && form == 0) return;
        out.push_back(DeclaredAttribute{name, form, specs.failed()});
        // Every pair that is read moves the cursor on; a failed cursor reads
        // 0 0 next.
    }
}

}  // namespace kestrix
