#include "bench/generators.h"

#include "support/ieee695_writer.h"

namespace kestrix::bench {

// Shaped like a compiler's absolute module: per compilation unit a BB1 type
// block (structures, pointers, arrays, function types), a BB3 module block
// with statics, globals and functions holding locals and nested blocks, and
// a BB5 line block with a line per few instructions.
std::string generate_ieee695(unsigned scale) {
    testing::Ieee695Writer m;
    m.module_header("M16C", "bench").debug_part();
    const unsigned units = 600 * scale;
    std::uint32_t code = 0x10000;
    std::uint32_t data = 0x400;
    std::uint32_t nn = 0x100;
    for (unsigned u = 0; u < units; ++u) {
        const std::string unit = "unit_" + std::to_string(u);
        const std::uint32_t t = 0x1000 + u * 8;  // this unit's type indices
        m.bb1(unit + ".c");
        m.nn(t, "point_" + std::to_string(u)).ty_struct(t, 8, {{"x", 16, 0}, {"y", 16, 2}, {"z", 20, 4}});
        m.ty_pointer16(t + 1, t);
        m.ty_function(t + 2, 16, 1, {t + 1});
        m.ty_array(t + 3, 3, 31);
        m.ty_bit(t + 4, 3, 18);
        m.nn(t + 5, "flags_" + std::to_string(u)).ty_struct(t + 5, 2, {{"lo", t + 4, 0}, {"hi", t + 4, 3}});
        m.ty_array(t + 6, t, 9);
        m.be();

        m.bb3(unit);
        for (unsigned s = 0; s < 6; ++s) m.static_variable(nn++, "static_" + std::to_string(s), 20, data += 4);
        for (unsigned g = 0; g < 6; ++g) {
            m.global_variable(nn++, unit + "_global_" + std::to_string(g), g % 2 ? t : t + 6, data += 64);
        }
        std::vector<std::uint32_t> starts;
        for (unsigned f = 0; f < 12; ++f) {
            const std::uint32_t start = code;
            starts.push_back(start);
            m.bb4(unit + "_function_" + std::to_string(f), t + 2, start);
            m.auto_variable(nn++, "p", t + 1, -4);
            m.auto_variable(nn++, "buffer", t + 3, -36);
            m.register_variable(nn++, "i", 16, 1);
            m.bb6("", 0, start + 0x10, 0x14).auto_variable(nn++, "tmp", t + 5, -40).be(start + 0x3F);
            m.be(start + 0xFF);
            code += 0x100;
        }
        m.label(nn++, "_" + unit + "_entry", 15, 1, starts.front());
        m.be();

        m.bb5("C:\\project\\src\\" + unit + ".c");
        m.line_name(1);
        for (unsigned f = 0; f < starts.size(); ++f) {
            for (unsigned l = 0; l < 60; ++l) m.line(1, f * 80 + l + 1).address(1, starts[f] + l * 4);
        }
        m.be();
    }
    m.module_end();
    return std::string(m.bytes.begin(), m.bytes.end());
}

}  // namespace kestrix::bench
