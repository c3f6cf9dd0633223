// kestrix_bench_generate <format> <scale> <output file>, the formats as the usage line lists them
//   elf-dwarf2-loc: the ELF module with DWARF 2's two-byte expression lengths
//   in ".debug_loc", for checking the module with other DWARF readers.
//   elf-standard: little-endian ARM with DWARF 4 as GCC writes it, the module
//   of the standard reading ("-g").
//   elf-realcode: little-endian ARM with DWARF 4, one large unit of a C
//   library as real code bases have it: structures pointing at one another,
//   pointers to them in most functions, long source files ("-g");
//   elf-realcode-seed: the same shape in a few kilobytes, for the fuzzer.
//   elf-wide-struct, elf-struct-chain: the member walks that grow fastest
//   (tests/support/member_walk_modules.h) in the converter's own dialect;
//   with "-standard" as GCC writes them ("-g"). The scale is not used.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/generators.h"
#include "support/member_walk_modules.h"
#include "support/program_runner.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <sysrof|elf|elf-dwarf2-loc|elf-standard|elf-realcode[-seed]|elf-wide-struct[-standard]|"
                     "elf-struct-chain[-standard]|ieee695> <scale> <output file>\n", argv[0]);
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
    } else if (format == "elf-realcode") {
        bytes = kestrix::bench::generate_elf_realcode(scale);
    } else if (format == "elf-realcode-seed") {
        bytes = kestrix::bench::generate_elf_realcode_seed();
    } else if (format == "elf-wide-struct" || format == "elf-wide-struct-standard" ||
               format == "elf-struct-chain" || format == "elf-struct-chain-standard") {
        using kestrix::testing::WalkDialect;
        const WalkDialect dialect =
            format.ends_with("-standard") ? WalkDialect::standard : WalkDialect::plain;
        const kestrix::testing::DwarfBuilder d = format.starts_with("elf-wide")
                                                     ? kestrix::testing::wide_structure_module(dialect)
                                                     : kestrix::testing::structure_chain_module(dialect);
        bytes = kestrix::testing::as_string(kestrix::testing::member_walk_elf(d, dialect));
    } else if (format == "ieee695") {
        bytes = kestrix::bench::generate_ieee695(scale);
    } else {
        std::fprintf(stderr, "unknown format %s\n", format.c_str());
        return 2;
    }
    kestrix::testing::write_file(argv[3], bytes);
    return 0;
}
