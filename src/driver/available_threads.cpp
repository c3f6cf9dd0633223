/*
 * Counts usable threads. hardware_concurrency may give 0 when unknown, so the result is raised to
 * at least 1.
 */
#include "driver/available_threads.h"

#if KESTRIX_HAVE_THREADS
#include <thread>
#endif

namespace kestrix {

std::uint32_t available_threads() {
#if KESTRIX_HAVE_THREADS
    const unsigned processors = std::thread::hardware_concurrency();
    return processors > 1 ? processors : 1;
#else
    return 1;
#endif
}

}  // namespace kestrix
