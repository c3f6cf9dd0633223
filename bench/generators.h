// Generators of large synthetic load modules for the benchmark. Scale 1 is
// the base size; scale n makes a module n times as large.
#pragma once

#include <string>

namespace kestrix::bench {

std::string generate_sysrof(unsigned scale);
// ELF with DWARF 2. The expressions of ".debug_loc" have one-byte lengths,
// as this converter reads them, or DWARF 2's two-byte lengths (what other
// DWARF readers expect) with `dwarf2_loc_lengths`.
std::string generate_elf(unsigned scale, bool dwarf2_loc_lengths = false);
// ELF with DWARF 4 as GCC writes it for a little-endian ARM target: what the
// standard reading ("-g") is for.
std::string generate_elf_standard(unsigned scale);
// ELF with DWARF 4 as GCC writes it for a C library amalgamated into one
// large unit: a dense graph of structures pointing at one another, tens of
// thousands of parameters and locals pointing at them, source files of far
// more than 9999 lines ("-g").
std::string generate_elf_realcode(unsigned scale);
// The same shape in a few kilobytes, a seed for the fuzzer.
std::string generate_elf_realcode_seed();
std::string generate_ieee695(unsigned scale);

}  // namespace kestrix::bench
