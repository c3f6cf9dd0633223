// Where the linker leaves the debugging information of code it discarded.
// GNU ld and ld.lld leave the line sequences and entries of code that
// --gc-sections removed (or a discarded copy of a COMDAT group) at address
// 0, and ld.lld may write the tombstone 0xffffffff or 0xfffffffe instead.
// Code may well lie at address 0, so each mark counts only where no
// allocated executable section of the file covers it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kestrix::elf {

struct section_header;

inline constexpr std::array<std::uint32_t, 3> discarded_code_marks{0, 0xfffffffe, 0xffffffff};

struct DiscardedCode {
    std::array<bool, discarded_code_marks.size()> marks{};  // marks[i]: discarded_code_marks[i] is such an address
};

// Which marks stand for discarded code in a file of these sections.
DiscardedCode find_discarded_code(const std::vector<section_header>& sections);

// True when code that begins at `start` is code the linker discarded.
bool discarded_start(const DiscardedCode& discarded, std::uint32_t start);

}  // namespace kestrix::elf
