/*
 * Builds a synthetic SYSROF load module for the benchmark and returns the writer's bytes. It
 * writes a header and three sections, then 600 × scale source files. Each file gets a source-file
 * record, four line-number records, eight functions with six locals each, and twenty externals.
 */
#include "bench/generators.h"

#include "support/sysrof_writer.h"

namespace kestrix::bench {

// Shaped like a compiler's load module: per source file a source file record,
// line-number records of 100 entries, a function with its locals, and
// external variables, some of them arrays.
std::string generate_sysrof(unsigned scale) {
    testing::SysrofWriter m;
    m.header(0, 3, 4);
    m.sections({{1, 0x00001000}, {2, 0x00FFE000}, {3, 0x00400000}});
    const unsigned files = 600 * scale;
    std::uint32_t code = 0;
    std::uint32_t data = 0;
    for (unsigned f = 0; f < files; ++f) {
        const std::string file = "module_" + std::to_string(f) + ".c";
        m.source_file("C:\\project\\src\\" + file);
        for (unsigned block = 0; block < 4; ++block) {
            std::vector<testing::LineEntry> lines;
            for (unsigned i = 0; i < 100; ++i) {
                // The code address never restarts between files. Each entry takes the current
                // `code`, then `code` grows by 2 to 10 bytes with `i % 5` (i = 0 to 4 step 2, 4,
                // 6, 8, 10).
                lines.push_back({0, static_cast<std::uint16_t>(block * 100 + i + 1), 1, code, 0});
                code += 2 + (i % 5) * 2;
            }
            m.line_numbers(lines);
        }
        for (unsigned fn = 0; fn < 8; ++fn) {
            const std::string name = "function_" + std::to_string(f) + "_" + std::to_string(fn);
            // Function fn starts 64 × fn bytes below the address that follows the last line entry.
            m.symbol(1, name, 0, 2, 1, code - 64 * fn, "_" + name);
            m.symbol(3, name, 0, 4, 1, code - 64 * fn).type(3, 4);
            for (unsigned local = 0; local < 6; ++local) {
                m.symbol(0, "local_" + std::to_string(local), 1, 4, 2, data, "").type(3, local % 2 ? 2 : 4);
                data += 4;
            }
        }
        for (unsigned v = 0; v < 20; ++v) {
            const std::string name = "_global_" + std::to_string(f) + "_" + std::to_string(v);
            m.symbol(0, name, 0, 2, 3, data, name).type(v % 3 == 0 ? 4 : 3, 4);
            // Only every fourth external (v = 0, 4, 8, 12, 16) gets an array record.
            if (v % 4 == 0) m.array({{0, 16}, {0, v + 1}});
            data += 64;
        }
    }
    return m.bytes;
}

}  // namespace kestrix::bench
