/*
 * Wires one in-memory ELF conversion together for running single passes.
 */
#include "support/elf_run.h"

#include <utility>

#include "elf/container/elf_sections.h"

namespace kestrix::testing {

ElfRun::ElfRun(std::vector<std::uint8_t> bytes, bool tracing)
    : input(std::move(bytes)), context{run, ByteView{input.data(), input.size()}, files}, elf{context, file, rules} {
    run.debug_level = tracing ? trace_on : 0;
    run.console = &console;
    file.input = context.input;
}

elf::PassEnd ElfRun::read_sections() { return elf::read_elf_sections(context, rules, file); }

}  // namespace kestrix::testing
