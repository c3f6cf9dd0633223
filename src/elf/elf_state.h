// State of one ELF conversion shared by its passes: the ELF header, the
// section headers and the four debugging sections that the later passes
// read. Starts fresh for every conversion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/byte_cursor.h"
#include "driver/conversion_context.h"
#include "elf/dwarf_sections.h"
#include "elf/dwarf_unit.h"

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

// Where a debugging section's contents lie in the input, worked out once by
// read_elf_sections so that the passes need not look at sh_offset again.
struct SectionWindow {
    std::uint16_t index = 0;  // 0: the section is absent
    std::size_t begin = 0;    // sh_offset (when in_input)
    std::size_t end = 0;      // sh_offset + sh_size, clamped to the input
    bool in_input = false;    // sh_offset lies inside the input (or at its end)
    bool whole = false;       // nothing was clamped: all of the section is in the input
};

// How one pass over the input ended: it ran to its end, found nothing to
// read, or stopped early, and then where and why (the stop of the cursor
// that stopped it). The output is what it is either way; this is kept for
// tests and for whoever looks at a conversion from outside.
enum class PassOutcome : std::uint8_t { done, absent, stopped };

struct PassEnd {
    PassOutcome outcome = PassOutcome::done;
    CursorStop stop;  // outcome stopped: where and why

    static PassEnd done() { return {}; }
    static PassEnd absent() { return {PassOutcome::absent, {}}; }
    static PassEnd stopped(CursorStop at) { return {PassOutcome::stopped, at}; }
    // Stopped by `cursor`: its own stop when it has one, else its position
    // with `cause` (a check outside the cursor rejected what it read).
    static PassEnd stopped(const ByteCursor& cursor, StopCause cause) {
        return stopped(cursor.failed() ? cursor.stop() : CursorStop{cursor.position(), cause});
    }
    explicit operator bool() const { return outcome == PassOutcome::done; }
};

// "done", "absent", or the stop ("stopped at 0x1C: past the end").
std::string describe_pass_end(const PassEnd& end);

// How each pass of one conversion ended, in the passes' order.
struct ElfPassEnds {
    PassEnd sections;    // ELF header and section headers
    PassEnd debug_loc;
    PassEnd debug_info;
    PassEnd debug_line;
};

// What the passes learn about the file, apart from where the conversion
// writes: a unit walker on another thread starts from a copy of it.
struct ElfFacts {
    elf_header header;
    std::vector<section_header> section_table;      // indexed by section number
    std::vector<std::string_view> section_name_table;  // names, in place in the input

    // 0: the section is absent.
    std::uint16_t debug_info_index = 0;
    std::uint16_t debug_abbrev_index = 0;
    std::uint16_t debug_line_index = 0;
    std::uint16_t debug_loc_index = 0;

    // The same four sections as windows on the input.
    SectionWindow info_window, abbrev_window, line_window, loc_window;

    std::uint32_t address_size = 4;

    // The byte order of the file's numbers: big-endian, except under "-g"
    // for a file whose header says little-endian (EI_DATA 1). Cursors made
    // by section_cursor and window_cursor read numbers (number, u16, u32)
    // in this order.
    ByteOrder byte_order = ByteOrder::big;

    // The machine whose register names location texts use: e_machine, or
    // under "-g" generic_register_machine for a machine that is none of
    // the three families.
    std::uint32_t register_machine = 0;

    // Under "-g": the sections DWARF 3 to 5 add, the header of the unit
    // being walked, and the base values of its unit entry.
    StandardSections standard;
    UnitHeader unit;
    UnitBases bases;

    // Where ".debug_loc" begins in the input (set by the .debug_loc pass).
    std::size_t debug_loc_start = 0;
    bool has_debug_loc = false;

    ElfPassEnds pass_ends;
};

struct ElfState : ElfFacts {
    explicit ElfState(ConversionContext& c) : context(c) {}
    // A walker's own state over its own run and output buffers, from what
    // the passes before it learnt about the file.
    ElfState(ConversionContext& c, const ElfFacts& facts) : ElfFacts(facts), context(c) {}

    ConversionContext& context;  // the run, the input and the output files
};

// The machine that names registers in location texts (see register_machine).
inline std::uint32_t naming_machine(const ElfState& elf) {
    return elf.context.run.standard_dwarf ? elf.register_machine : elf.header.e_machine;
}

// A cursor over the contents of section `index`, clamped to the input; a
// section that lies outside the input gives a failed, empty cursor.
ByteCursor section_cursor(const ElfState& elf, std::uint16_t index);

// The window of section `index` (absent for 0 or a number beyond the table).
SectionWindow section_window(const ElfState& elf, std::uint16_t index);
// A cursor over a window's contents; a window that is absent or does not
// begin inside the input gives a failed, empty cursor.
ByteCursor window_cursor(const ElfState& elf, const SectionWindow& window);

// True when section `index` exists and its contents lie wholly inside the
// input.
bool section_within_input(const ElfState& elf, std::uint16_t index);

}  // namespace kestrix::elf
