#include "support/elf_run.h"

#include <utility>

namespace kestrix::testing {

ElfRun::ElfRun(std::vector<std::uint8_t> bytes, bool tracing)
    : input(std::move(bytes)), context{run, ByteView{input.data(), input.size()}, files}, elf(context, rules) {
    run.debug_level = tracing ? trace_on : 0;
    run.console = &console;
}

}  // namespace kestrix::testing
