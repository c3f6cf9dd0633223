// The first pass over an ELF input: the ELF header and the section header
// table, traced into the symbol file, and the search for the four debugging
// sections by name.
#pragma once

#include "elf/elf_state.h"

namespace kestrix::elf {

// Bytes of one ELF32 section header as this reader takes it (ten 4-byte
// fields); the headers themselves lie e_shentsize bytes apart.
constexpr std::size_t section_header_bytes = 40;

// Fills elf.header, elf.section_table, elf.section_name_table, the four
// debugging-section numbers and elf.address_size. Stopped (where and why) when it stopped
// early: an input that is not 32-bit big-endian ELF, more than 1024
// sections, or headers, names or a ".debug_info" header byte that lie
// outside the input or their section.
PassEnd read_elf_sections(ElfState& elf);

}  // namespace kestrix::elf
