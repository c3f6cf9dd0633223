#include "support/elf_run.h"

#include <utility>

namespace kestrix::testing {

ElfRun::ElfRun(std::vector<std::uint8_t> bytes, bool tracing) : input(std::move(bytes)) {
    run.debug_level = tracing ? trace_on : 0;
    run.console = &console;
    elf.run = &run;
    elf.input = ByteView{input.data(), input.size()};
    elf.files = &files;
}

}  // namespace kestrix::testing
