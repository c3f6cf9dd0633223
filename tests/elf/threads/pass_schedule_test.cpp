// Which passes run beside each other and on how many threads, decided in
// one place for the whole conversion.
#include "elf/threads/pass_schedule.h"

#include <gtest/gtest.h>

#include "elf/threads/ordered_units.h"

namespace kestrix::elf {
namespace {

TEST(SchedulePasses, TheLinePassGoesBesideTheWalkOnlyWithoutTrace) {
    struct Case {
        std::uint32_t threads;
        bool tracing;
        bool beside;
        std::uint32_t info_threads, line_threads;
    } cases[] = {
        {1, false, false, 1, 1},
        {1, true, false, 1, 1},
        // Beside the walk the line pass reads its units in order.
        {2, false, true, 2, 1},
        // With trace output the passes' lines share the console in order:
        // one after the other, each on the threads.
        {2, true, false, 2, 2},
        {64, false, true, max_unit_threads, 1},
        {64, true, false, max_unit_threads, max_unit_threads},
    };
    for (const Case& c : cases) {
        RunState run;
        run.threads = c.threads;
        run.debug_level = c.tracing ? trace_on : 0;
        const PassSchedule schedule = schedule_passes(run);
#if KESTRIX_HAVE_THREADS
        EXPECT_EQ(schedule.line_beside_info, c.beside) << c.threads << (c.tracing ? " traced" : "");
        EXPECT_EQ(schedule.info_threads, c.info_threads) << c.threads << (c.tracing ? " traced" : "");
        EXPECT_EQ(schedule.line_threads, c.line_threads) << c.threads << (c.tracing ? " traced" : "");
#else
        // A build without threads works everything in order.
        EXPECT_FALSE(schedule.line_beside_info);
        EXPECT_EQ(schedule.info_threads, 1u);
        EXPECT_EQ(schedule.line_threads, 1u);
#endif
    }
}

}  // namespace
}  // namespace kestrix::elf
