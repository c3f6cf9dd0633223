#include "elf/passes_side_by_side.h"

#if KESTRIX_HAVE_THREADS

#include <new>
#include <system_error>
#include <thread>

#include "elf/debug_info.h"
#include "elf/debug_line.h"
#include "elf/ordered_units.h"

namespace kestrix::elf {

// The line pass gets its own run (its counter, and a console of its own
// that goes after the walk's: without trace output it writes nothing
// there); the file and the rules it shares with the walk are read only.
// Each thread keeps its pass's end in a variable of its own until the join.
bool read_info_and_line_side_by_side(const ElfState& elf, InfoAndLineEnds& ends) {
    RunState& run = elf.context.run;
    if (run.threads < 2 || run.tracing()) return false;

    RunState line_run;
    OutStream line_console;
    start_worker_run(line_run, line_console, run);
    ConversionContext line_context{line_run, elf.context.input, elf.context.files};
    const ElfState line_elf{line_context, elf.file, elf.rules};

    PassEnd line_end;
    bool line_out_of_memory = false;
    std::thread line_pass;
    try {
        line_pass = std::thread([&] {
            try {
                line_end = read_debug_line(line_elf);
            } catch (const std::bad_alloc&) {
                line_out_of_memory = true;
            }
        });
    } catch (const std::system_error&) {
        return false;  // the system will not start a thread: one after the other
    }
    PassEnd info_end;
    bool info_out_of_memory = false;
    try {
        info_end = read_debug_info(elf);
    } catch (const std::bad_alloc&) {
        info_out_of_memory = true;
    }
    line_pass.join();
    // Out of memory on either thread ends the conversion as on one thread.
    if (info_out_of_memory || line_out_of_memory) throw std::bad_alloc();

    ends = {info_end, line_end};
    run.line_count += line_run.line_count;
    if (run.console) run.console->write(line_console.text);
    return true;
}

}  // namespace kestrix::elf

#else

namespace kestrix::elf {

bool read_info_and_line_side_by_side(const ElfState&, InfoAndLineEnds&) { return false; }

}  // namespace kestrix::elf

#endif
