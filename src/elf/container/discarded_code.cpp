#include "elf/container/discarded_code.h"

#include "elf/container/elf_file.h"

namespace kestrix::elf {

namespace {

// sh_flags: the section takes memory when the program runs, and holds
// machine instructions.
constexpr std::uint32_t SHF_ALLOC = 0x2;
constexpr std::uint32_t SHF_EXECINSTR = 0x4;

// True when an allocated executable section covers `address`.
bool code_lies_at(const std::vector<section_header>& sections, std::uint32_t address) {
    for (const section_header& section : sections) {
        const bool code = (section.sh_flags & (SHF_ALLOC | SHF_EXECINSTR)) == (SHF_ALLOC | SHF_EXECINSTR);
        if (code && address >= section.sh_addr && address - std::uint64_t{section.sh_addr} < section.sh_size)
            return true;
    }
    return false;
}

}  // namespace

DiscardedCode find_discarded_code(const std::vector<section_header>& sections) {
    DiscardedCode discarded;
    for (std::size_t i = 0; i < discarded_code_marks.size(); ++i)
        discarded.marks[i] = !code_lies_at(sections, discarded_code_marks[i]);
    return discarded;
}

bool discarded_start(const DiscardedCode& discarded, std::uint32_t start) {
    for (std::size_t i = 0; i < discarded_code_marks.size(); ++i)
        if (discarded.marks[i] && start == discarded_code_marks[i]) return true;
    return false;
}

}  // namespace kestrix::elf
