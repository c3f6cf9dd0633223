#include "elf/debug_line.h"

#include <memory>

#include "driver/trace.h"
#include "elf/format_text.h"
#include "elf/line_entry_formats.h"
#include "output/output_files.h"

namespace kestrix::elf {

namespace {

// unit_length counts the bytes after its own four.
constexpr std::size_t unit_length_bytes = 4;
// From the unit's start to the end of prologue_length.
constexpr std::size_t prologue_end = 10;

// An initial length of 0xffffffff introduces a 64-bit DWARF unit, whose
// length follows in 8 bytes; 0xfffffff0 to 0xfffffffe are reserved.
constexpr std::uint32_t dwarf64_escape = 0xffffffff;
constexpr std::uint32_t first_reserved_length = 0xfffffff0;
constexpr std::size_t dwarf64_length_bytes = 12;

// "-g": a 64-bit DWARF unit is passed over by its length, its length alone
// shown.
PassEnd pass_over_dwarf64_unit(ElfState& elf, ByteCursor& section) {
    const std::size_t unit_start = section.position();
    ByteCursor length_field = section;
    length_field.skip(4);
    const std::uint64_t length = length_field.number(8);
    if (length_field.failed()) return PassEnd::stopped(length_field.stop());
    const std::uint32_t shown[] = {dwarf64_escape, static_cast<std::uint32_t>(length >> 32),
                                   static_cast<std::uint32_t>(length)};
    trace_values(elf.context.run, &elf.context.files.line_file, "/length", shown, 3, 4);
    if (length > section.remaining() - dwarf64_length_bytes) return PassEnd::stopped({unit_start, StopCause::past_end});
    section.skip(dwarf64_length_bytes + static_cast<std::size_t>(length));
    return PassEnd::done();
}

// sh_flags: the section takes memory when the program runs, and holds
// machine instructions.
constexpr std::uint32_t SHF_ALLOC = 0x2;
constexpr std::uint32_t SHF_EXECINSTR = 0x4;

// True when an allocated executable section covers `address`.
bool code_lies_at(const ElfState& elf, std::uint32_t address) {
    for (const section_header& section : elf.section_table) {
        const bool code = (section.sh_flags & (SHF_ALLOC | SHF_EXECINSTR)) == (SHF_ALLOC | SHF_EXECINSTR);
        if (code && address >= section.sh_addr && address - std::uint64_t{section.sh_addr} < section.sh_size)
            return true;
    }
    return false;
}

}  // namespace

DiscardedCode find_discarded_code(const ElfState& elf) {
    DiscardedCode discarded;
    for (std::size_t i = 0; i < discarded_code_marks.size(); ++i)
        discarded.marks[i] = !code_lies_at(elf, discarded_code_marks[i]);
    return discarded;
}

PassEnd read_standard_line_unit(ElfState& elf, LineUnitState& unit, LineSlots& slots, ByteCursor& section) {
    const std::size_t unit_start = section.position();
    RunState& run = elf.context.run;
    OutStream* line_file = &elf.context.files.line_file;
    ByteCursor length_field = section;
    const std::uint32_t length = length_field.u32();
    if (length_field.failed()) return PassEnd::stopped(length_field.stop());
    if (length == dwarf64_escape) return pass_over_dwarf64_unit(elf, section);
    if (length >= first_reserved_length) return PassEnd::stopped({unit_start, StopCause::bad_value});
    const std::uint64_t unit_size = unit_length_bytes + std::uint64_t{length};
    if (unit_size > section.remaining()) {
        // The unit runs past the section: its length is shown, nothing more.
        trace_values(run, line_file, "/length", &length, 1, 4);
        return PassEnd::stopped({unit_start, StopCause::past_end});
    }
    ByteCursor unit_bytes = section.sub(static_cast<std::size_t>(unit_size));
    const std::size_t unit_end = unit_bytes.end();

    ByteCursor version_field = unit_bytes;
    version_field.skip(unit_length_bytes);
    const std::uint32_t version = version_field.u16();
    if (version_field.failed()) return PassEnd::stopped({unit_start, StopCause::outside_window});
    if (version < first_line_version || version > last_line_version) {
        // A version this reader does not know: passed over by its length.
        trace_values(run, line_file, "/length", &length, 1, 4);
        trace_values(run, line_file, "/version", &version, 1, 2);
        return PassEnd::done();
    }

    if (PassEnd header = read_standard_line_header(elf, unit_bytes, unit.strings, unit.header, unit.files); !header) return header;
    const std::uint64_t program_start =
        std::uint64_t{unit_start} + header_length_end(unit.header.version) + unit.header.prologue_length;
    // The program would begin outside the unit.
    if (program_start > unit_end) return PassEnd::stopped({unit_start, StopCause::outside_window});
    unit.current_file = file_slot(unit.header, initial_file_number);
    if (program_start == unit_end) write_file_line(elf.context.files.line_file, line_file_name(unit.files, unit.current_file));
    return run_line_program(elf, unit, slots, unit_bytes.at(static_cast<std::size_t>(program_start)));
}

PassEnd read_line_unit(ElfState& elf, LineUnitState& unit, LineSlots& slots, ByteCursor& section) {
    const std::size_t unit_start = section.position();
    ByteCursor length_field = section;
    if (!length_field.has(unit_length_bytes)) return PassEnd::stopped(length_field, StopCause::past_end);
    const std::uint64_t unit_size = unit_length_bytes + std::uint64_t{length_field.be32()};
    if (unit_size > section.remaining()) {
        // The unit runs past the section: its length is shown, nothing more.
        ByteCursor shown = section;
        trace_fields(elf.context.run, &elf.context.files.line_file, "/length", shown, 1, 4);
        return PassEnd::stopped({unit_start, StopCause::past_end});
    }
    // The header and its file table are read by their layout and bounded by
    // the section: a table that runs past the unit's stated length costs
    // nothing but its own bytes. The program stays bounded by the unit.
    const ByteCursor header_bytes = section;
    ByteCursor unit_bytes = section.sub(static_cast<std::size_t>(unit_size));
    const std::size_t unit_end = unit_bytes.end();

    if (PassEnd header = read_line_header(elf, header_bytes, unit.header, unit.files); !header) return header;
    unit.current_file = 0;

    const std::uint64_t program_start = std::uint64_t{unit_start} + prologue_end + unit.header.prologue_length;
    // The program would begin outside the unit.
    if (program_start > unit_end) return PassEnd::stopped({unit_start, StopCause::outside_window});
    if (program_start == unit_end) write_file_line(elf.context.files.line_file, line_file_name(unit.files, 0));
    return run_line_program(elf, unit, slots, unit_bytes.at(static_cast<std::size_t>(program_start)));
}

PassEnd read_numbered_line_unit(ElfState& elf, LineUnitState& unit, LineSlots& slots, ByteCursor& section,
                                int unit_number) {
    clear_line_slots(slots);
    if (elf.context.run.tracing()) {
        trace_line(elf.context.run, &elf.context.files.line_file,
                   format_text("/<<<<<<<<<<<<<<<<<<<< .debug_line Section [% 3d] >>>>>>>>>>>>>>>>>>>>\n", unit_number));
    }
    const std::size_t unit_start = section.position();
    const PassEnd unit_end = elf.context.run.standard_dwarf ? read_standard_line_unit(elf, unit, slots, section)
                                                            : read_line_unit(elf, unit, slots, section);
    if (!unit_end) return unit_end;
    // A unit always moves the walk on.
    if (section.position() <= unit_start) return PassEnd::stopped({unit_start, StopCause::bad_value});
    return PassEnd::done();
}

std::vector<std::size_t> plan_line_units(const ElfState& elf, ByteCursor section) {
    std::vector<std::size_t> units;
    while (!section.at_end()) {
        if (units.size() == max_planned_line_units) return {};
        units.push_back(section.position());
        ByteCursor length_field = section;
        const std::uint32_t length = elf.context.run.standard_dwarf ? length_field.u32() : length_field.be32();
        if (length_field.failed()) break;
        std::uint64_t unit_size = unit_length_bytes + std::uint64_t{length};
        if (elf.context.run.standard_dwarf && length == dwarf64_escape) {
            const std::uint64_t long_length = length_field.number(8);
            if (length_field.failed() || long_length > section.remaining() - dwarf64_length_bytes) break;
            unit_size = dwarf64_length_bytes + long_length;
        } else if (elf.context.run.standard_dwarf && length >= first_reserved_length) {
            break;
        }
        // A unit that runs past the section stops the pass.
        if (unit_size > section.remaining()) break;
        section.skip(static_cast<std::size_t>(unit_size));
    }
    return units;
}

PassEnd read_debug_line(ElfState& elf) {
    // Under "-g" the section is the one named exactly ".debug_line", not
    // ".debug_line_str". Only a section that lies wholly inside the input is
    // read.
    const SectionWindow window =
        elf.context.run.standard_dwarf ? find_section_window(elf, ".debug_line") : elf.line_window;
    if (window.index == 0 || !window.whole) return PassEnd::absent();
    ByteCursor section = window_cursor(elf, window);
    LineUnitState unit;
    if (elf.context.run.standard_dwarf) {
        unit.strings = find_line_string_sections(elf);
        unit.discarded = find_discarded_code(elf);
    }
    if (PassEnd end; read_line_units_on_threads(elf, section, unit, end)) return end;
    // The slots hold 10000 addresses: on the heap, not the stack.
    auto slots = std::make_unique<LineSlots>();
    for (int unit_number = 0; !section.at_end(); ++unit_number) {
        if (PassEnd end = read_numbered_line_unit(elf, unit, *slots, section, unit_number); !end) return end;
    }
    return PassEnd::done();
}

}  // namespace kestrix::elf
