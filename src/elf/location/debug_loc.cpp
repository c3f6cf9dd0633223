#include "elf/location/debug_loc.h"

#include "driver/trace.h"
#include "elf/format_text.h"
#include "elf/location/location_list.h"
#include "elf/location/standard_location_list.h"

namespace kestrix::elf {

PassEnd read_debug_loc(const ElfState& elf) {
    if (!debug_loc_present(elf.file)) return PassEnd::absent();

    // The walk over the lists only traces; without trace output there is
    // nothing to do.
    RunState& run = elf.context.run;
    if (!run.tracing()) return PassEnd::done();
    OutStream* symbol_file = &elf.context.files.symbol_file;
    // The lists belong to no one unit here.
    const UnitEncoding encoding = file_encoding(elf.file);
    ByteCursor cursor = location_list_cursor(elf.file, 0);
    for (int list = 0; !cursor.at_end(); ++list) {
        trace_line(run, symbol_file, format_text("/.debug_loc Section[%d]\n", list));
        const std::size_t before = cursor.position();
        switch (elf.rules.location_lists) {
            case LocationLists::one_byte_lengths:
                read_location_list(elf, encoding, symbol_file, 0, nullptr, cursor, true);
                break;
            case LocationLists::standard: trace_standard_loc_list(elf, encoding, symbol_file, cursor); break;
        }
        // With an address size of 0 a zero byte is a closing entry that
        // takes no room: the walk would stay there for ever.
        if (cursor.position() == before) return PassEnd::stopped({before, StopCause::bad_value});
    }
    return PassEnd::done();
}

}  // namespace kestrix::elf
