#include "elf/threads/pass_schedule.h"

#include <algorithm>

#include "elf/info/debug_info.h"
#include "elf/line/debug_line.h"
#include "elf/threads/ordered_units.h"

#if KESTRIX_HAVE_THREADS
#include <new>
#include <system_error>
#include <thread>
#endif

namespace kestrix::elf {

PassSchedule schedule_passes(const RunState& run) {
    PassSchedule schedule;
#if KESTRIX_HAVE_THREADS
    const std::uint32_t threads = std::min(run.threads, max_unit_threads);
    if (threads < 2) return schedule;
    schedule.line_beside_info = !run.tracing();
    schedule.info_threads = threads;
    schedule.line_threads = schedule.line_beside_info ? 1 : threads;
#else
    (void)run;
#endif
    return schedule;
}

namespace {

#if KESTRIX_HAVE_THREADS

// The line pass gets its own run (its counter, and a console of its own
// that goes after the walk's: without trace output it writes nothing
// there); the file and the rules it shares with the walk are read only.
// Each thread keeps its pass's end in a variable of its own until the join.
// False, having done nothing, when the system will not start a thread.
bool read_side_by_side(const ElfState& elf, const PassSchedule& schedule, InfoAndLineEnds& ends) {
    RunState& run = elf.context.run;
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
                line_end = read_debug_line(line_elf, schedule.line_threads);
            } catch (const std::bad_alloc&) {
                line_out_of_memory = true;
            }
        });
    } catch (const std::system_error&) {
        return false;
    }
    PassEnd info_end;
    bool info_out_of_memory = false;
    try {
        info_end = read_debug_info(elf, schedule.info_threads);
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

#else

bool read_side_by_side(const ElfState&, const PassSchedule&, InfoAndLineEnds&) { return false; }

#endif

}  // namespace

InfoAndLineEnds read_info_and_line(const ElfState& elf, const PassSchedule& schedule) {
    InfoAndLineEnds ends;
    if (schedule.line_beside_info && read_side_by_side(elf, schedule, ends)) return ends;
    // One after the other (also when a thread could not be started).
    ends.debug_info = read_debug_info(elf, schedule.info_threads);
    ends.debug_line = read_debug_line(elf, schedule.line_threads);
    return ends;
}

}  // namespace kestrix::elf
