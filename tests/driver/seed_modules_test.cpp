// The fuzzers' seeds are modules that convert in full: a seed that a reader
// rejects early would leave the later readers unexplored.
#include <gtest/gtest.h>

#include "support/conversion.h"
#include "support/seed_modules.h"

namespace kestrix::testing {
namespace {

// Targets with no converter here give nullptr; their seeds are skipped and not counted.
ConverterFn converter_of(const std::string& target) {
    if (target == "elf") return convert_elf;
    if (target == "ieee695") return convert_ieee695;
    if (target == "sysrof") return convert_sysrof;
    return nullptr;
}

TEST(SeedModules, EveryModuleSeedConvertsWithSymbolsAndLines) {
    std::size_t modules = 0;
    for (const Seed& seed : seed_modules()) {
        const ConverterFn converter = converter_of(seed.target);
        if (!converter) continue;
        ++modules;
        // Every seed counted must stay under 4096 bytes.
        EXPECT_LT(seed.bytes.size(), 4096u) << seed.name;
        const Conversion c = convert_bytes(converter, seed.bytes);
        EXPECT_TRUE(c.ok) << seed.target << "/" << seed.name << "\n" << c.console;
        EXPECT_GE(c.symbols, 1u) << seed.target << "/" << seed.name;
        EXPECT_GE(c.lines, 1u) << seed.target << "/" << seed.name;
    }
    // A seed whose target matched none would be skipped silently, and this count of 7 would then
    // fail.
    EXPECT_EQ(modules, 7u);
}

TEST(SeedModules, EveryStandardSeedConvertsWithSymbolsUnderTheSwitch) {
    const std::vector<Seed> seeds = standard_seed_modules();
    ASSERT_EQ(seeds.size(), 2u);
    for (const Seed& seed : seeds) {
        EXPECT_LT(seed.bytes.size(), 4096u) << seed.name;
        // Both standard seeds go to convert_elf with the fourth argument set, and each must yield
        // at least five symbols.
        const Conversion c = convert_bytes(convert_elf, seed.bytes, false, true);
        EXPECT_TRUE(c.ok) << seed.name << "\n" << c.console;
        EXPECT_GE(c.symbols, 5u) << seed.name;
    }
}

}  // namespace
}  // namespace kestrix::testing
