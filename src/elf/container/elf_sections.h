// The first pass over an ELF input: the ELF header and the section header
// table, traced into the symbol file, and the search for the debugging
// sections by name: what every later pass reads from (elf_file.h).
#pragma once

#include "elf/elf_state.h"

namespace kestrix::elf {

// Bytes of one ELF32 section header as this reader takes it (ten 4-byte
// fields); the headers themselves lie e_shentsize bytes apart.
constexpr std::size_t section_header_bytes = 40;

// Builds `file`: its header, section table and names, its byte order and
// register machine, and the directory of its debugging sections with the
// address size of the first unit (found as the rules say). Stopped (where
// and why) when it stopped early: an input that is not 32-bit ELF of a byte
// order the rules take (`file.wide` tells a 64-bit one), more than 1024
// sections, or headers or names that lie outside the input or their
// section.
PassEnd read_elf_sections(ConversionContext& context, const ReadingRules& rules, ElfFile& file);

}  // namespace kestrix::elf
