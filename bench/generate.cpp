// kestrix_bench_generate <sysrof|elf|elf-dwarf2-loc|elf-standard|ieee695> <scale> <output file>
//   elf-dwarf2-loc: the ELF module with DWARF 2's two-byte expression lengths
//   in ".debug_loc", for checking the module with other DWARF readers.
//   elf-standard: little-endian ARM with DWARF 4 as GCC writes it, the module
//   of the standard reading ("-g").
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/generators.h"
#include "support/program_runner.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <sysrof|elf|elf-dwarf2-loc|elf-standard|ieee695> <scale> <output file>\n", argv[0]);
        return 2;
    }
    const std::string format = argv[1];
    const unsigned scale = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    std::string bytes;
    if (format == "sysrof") {
        bytes = kestrix::bench::generate_sysrof(scale);
    } else if (format == "elf") {
        bytes = kestrix::bench::generate_elf(scale);
    } else if (format == "elf-dwarf2-loc") {
        bytes = kestrix::bench::generate_elf(scale, true);
    } else if (format == "elf-standard") {
        bytes = kestrix::bench::generate_elf_standard(scale);
    } else if (format == "ieee695") {
        bytes = kestrix::bench::generate_ieee695(scale);
    } else {
        std::fprintf(stderr, "unknown format %s\n", format.c_str());
        return 2;
    }
    kestrix::testing::write_file(argv[3], bytes);
    return 0;
}
