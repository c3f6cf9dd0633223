// Writes the fuzzers' seed corpora from the test tree's builders:
//   kestrix_write_seeds <folder>
// making <folder>/<target>/ with one file per seed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/program_runner.h"
#include "support/seed_modules.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::vector<kestrix::testing::Seed> seeds = kestrix::testing::seed_modules();
    for (kestrix::testing::Seed& seed : kestrix::testing::standard_seed_modules()) seeds.push_back(std::move(seed));
    for (const kestrix::testing::Seed& seed : seeds) {
        std::filesystem::create_directories(folder / seed.target);
        kestrix::testing::write_file((folder / seed.target / seed.name).string(), seed.bytes);
    }
    return 0;
}
