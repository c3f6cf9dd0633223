#include "elf/debug_line.h"

#include <memory>

#include "driver/trace.h"
#include "elf/format_text.h"
#include "output/output_files.h"

namespace kestrix {

namespace {

// unit_length counts the bytes after its own four.
constexpr std::size_t unit_length_bytes = 4;
// From the unit's start to the end of prologue_length.
constexpr std::size_t prologue_end = 10;

}  // namespace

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

PassEnd read_debug_line(ElfState& elf) {
    // Only a section that lies wholly inside the input is read.
    if (elf.line_window.index == 0 || !elf.line_window.whole) return PassEnd::absent();
    ByteCursor section = window_cursor(elf, elf.line_window);
    // The slots hold 10000 addresses: on the heap, not the stack.
    auto slots = std::make_unique<LineSlots>();
    LineUnitState unit;
    for (int unit_number = 0; !section.at_end(); ++unit_number) {
        clear_line_slots(*slots);
        trace_line(elf.context.run, &elf.context.files.line_file,
                   format_text("/<<<<<<<<<<<<<<<<<<<< .debug_line Section [% 3d] >>>>>>>>>>>>>>>>>>>>\n", unit_number));
        const std::size_t unit_start = section.position();
        if (PassEnd unit_end = read_line_unit(elf, unit, *slots, section); !unit_end) return unit_end;
        // A unit always moves the walk on.
        if (section.position() <= unit_start) return PassEnd::stopped({unit_start, StopCause::bad_value});
    }
    return PassEnd::done();
}

}  // namespace kestrix
