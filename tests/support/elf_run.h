// One ELF conversion held in memory: the input, the console and both output
// files as texts, the reading's rules, the file as the first pass reads it,
// and the state a pass works with, for running single passes in tests.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/out_stream.h"
#include "driver/run_state.h"
#include "elf/elf_state.h"
#include "elf/reading_rules.h"
#include "output/output_files.h"

namespace kestrix::testing {

struct ElfRun {
    std::vector<std::uint8_t> input;
    OutStream console;
    RunState run;
    OutputFiles files;  // streams without files: their text stays in `text`
    ConversionContext context;
    // The plain reading's, unless a test sets others before running a pass.
    elf::ReadingRules rules = elf::ReadingRules::plain();
    elf::ElfFile file;
    elf::ElfState elf;

    explicit ElfRun(std::vector<std::uint8_t> bytes, bool tracing = false);
    ElfRun(const ElfRun&) = delete;
    ElfRun& operator=(const ElfRun&) = delete;

    // The first pass (read_elf_sections), filling `file`.
    elf::PassEnd read_sections();

    const std::string& symbol_text() const { return files.symbol_file.text; }
    const std::string& line_text() const { return files.line_file.text; }
};

}  // namespace kestrix::testing
