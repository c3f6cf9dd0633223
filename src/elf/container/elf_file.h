// What the first pass learns about an ELF file: its header, its section
// headers and names, the byte order of its numbers, and the directory of
// the debugging sections found by name. read_elf_sections builds it once;
// from then on it is read only, and every pass and every worker thread
// shares it by const reference.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "driver/byte_cursor.h"
#include "elf/container/discarded_code.h"

namespace kestrix::elf {

struct elf_header {
    std::uint32_t e_type = 0, e_machine = 0, e_version = 0, e_entry = 0, e_phoff = 0, e_shoff = 0, e_flags = 0,
                  e_ehsize = 0, e_phentsize = 0, e_phnum = 0, e_shentsize = 0, e_shnum = 0, e_shstrndx = 0;
};

struct section_header {
    std::uint32_t sh_name = 0, sh_type = 0, sh_flags = 0, sh_addr = 0, sh_offset = 0, sh_size = 0, sh_link = 0,
                  sh_info = 0, sh_addralign = 0, sh_entsize = 0;
};

constexpr std::size_t max_sections = 1024;

// Where a section's contents lie in the input, worked out once so that the
// passes need not look at sh_offset again.
struct SectionWindow {
    std::uint16_t index = 0;  // 0: the section is absent
    std::size_t begin = 0;    // sh_offset (when in_input)
    std::size_t end = 0;      // sh_offset + sh_size, clamped to the input
    bool in_input = false;    // sh_offset lies inside the input (or at its end)
    bool whole = false;       // nothing was clamped: all of the section is in the input
    // Present, with its start inside the input.
    bool found() const { return index != 0 && in_input; }
};

// The debugging sections a reading looks for by name.
enum class DebugSection : std::uint8_t {
    info,         // .debug_info
    abbrev,       // .debug_abbrev
    line,         // .debug_line
    loc,          // .debug_loc
    str,          // .debug_str
    line_str,     // .debug_line_str
    str_offsets,  // .debug_str_offsets
    addr,         // .debug_addr
    loclists,     // .debug_loclists
    rnglists,     // .debug_rnglists
    ranges,       // .debug_ranges
    types,        // .debug_types
};
inline constexpr std::size_t debug_section_count = 12;

// The name of each section, in DebugSection's order.
inline constexpr std::array<std::string_view, debug_section_count> debug_section_names = {
    ".debug_info",        ".debug_abbrev", ".debug_line",     ".debug_loc",      ".debug_str",    ".debug_line_str",
    ".debug_str_offsets", ".debug_addr",   ".debug_loclists", ".debug_rnglists", ".debug_ranges", ".debug_types",
};

// The debugging sections by name, each as a window on the input; absent
// ones have index 0. The one place where every pass finds its section.
class SectionDirectory {
public:
    const SectionWindow& operator[](DebugSection section) const { return windows_[static_cast<std::size_t>(section)]; }
    SectionWindow& operator[](DebugSection section) { return windows_[static_cast<std::size_t>(section)]; }

private:
    std::array<SectionWindow, debug_section_count> windows_{};
};

struct ElfFile {
    ByteView input;
    elf_header header;
    std::vector<section_header> section_table;         // indexed by section number
    std::vector<std::string_view> section_name_table;  // names, in place in the input

    // The byte order of the file's numbers: big-endian, but for a file
    // whose header says little-endian (EI_DATA 1) where the rules read such
    // files. Cursors made over the file's sections read numbers (number,
    // u16, u32) in this order.
    ByteOrder byte_order = ByteOrder::big;

    // The machine whose register names location texts use: e_machine, or
    // generic_register_machine (RegisterNaming::families_else_generic).
    std::uint32_t register_machine = 0;

    // The address size of the first unit of .debug_info (how it is found
    // is a rule, SectionMatch): what values read outside any unit take,
    // and the plain reading's every unit.
    std::uint32_t address_size = 4;

    // ELFCLASS64: a file this program does not convert.
    bool wide = false;

    SectionDirectory sections;

    // The addresses at which the debugging information describes code the
    // linker discarded (worked out once the section headers are read).
    DiscardedCode discarded_code;
};

// A cursor over the contents of section `index`, clamped to the input; a
// section that lies outside the input gives a failed, empty cursor.
ByteCursor section_cursor(const ElfFile& file, std::uint16_t index);

// The window of section `index` (absent for 0 or a number beyond the table).
SectionWindow section_window(const ElfFile& file, std::uint16_t index);
// A cursor over a window's contents in the file's byte order; a window that
// is absent or does not begin inside the input gives a failed, empty cursor.
ByteCursor window_cursor(const ElfFile& file, const SectionWindow& window);

// True when section `index` exists and its contents lie wholly inside the
// input.
bool section_within_input(const ElfFile& file, std::uint16_t index);

}  // namespace kestrix::elf
