#include "elf/debug_loc.h"

#include "driver/trace.h"
#include "elf/format_text.h"
#include "elf/location_list.h"

namespace kestrix {

PassEnd read_debug_loc(ElfState& elf) {
    if (elf.debug_loc_index == 0 || elf.debug_loc_index >= elf.section_table.size()) return PassEnd::absent();
    const section_header& section = elf.section_table[elf.debug_loc_index];
    if (section.sh_offset == 0 || section.sh_offset > elf.input.size) return PassEnd::absent();
    elf.debug_loc_start = section.sh_offset;
    elf.has_debug_loc = true;

    // The walk over the lists only traces; without trace output there is
    // nothing to do.
    RunState& run = *elf.run;
    if (!run.tracing()) return PassEnd::done();
    OutStream* symbol_file = elf.files ? &elf.files->symbol_file : nullptr;
    ByteCursor cursor = location_list_cursor(elf, 0);
    for (int list = 0; !cursor.at_end(); ++list) {
        trace_line(run, symbol_file, format_text("/.debug_loc Section[%d]\n", list));
        const std::size_t before = cursor.position();
        read_location_list(elf, symbol_file, 0, nullptr, cursor, true);
        // With an address size of 0 a zero byte is a closing entry that
        // takes no room: the walk would stay there for ever.
        if (cursor.position() == before) return PassEnd::stopped({before, StopCause::bad_value});
    }
    return PassEnd::done();
}

}  // namespace kestrix
