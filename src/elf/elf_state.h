// What a pass of one ELF conversion works with: the conversion (run,
// input, output files), the file as the first pass read it (read only), and
// the reading's rules; and how each pass ended, which the passes return and
// convert_elf gathers. A worker on another thread makes its own ElfState
// from its own conversion and the same file and rules: nothing is copied,
// nothing shared is written.
#pragma once

#include <cstdint>
#include <string>

#include "driver/byte_cursor.h"
#include "driver/conversion_context.h"
#include "elf/container/elf_file.h"
#include "elf/reading_rules.h"

namespace kestrix::elf {

// How one pass over the input ended: it ran to its end, found nothing to
// read, or stopped early, and then where and why (the stop of the cursor
// that stopped it). The output is what it is either way; this is kept for
// tests and for whoever looks at a conversion from outside.
enum class PassOutcome : std::uint8_t { done, absent, stopped };

struct PassEnd {
    PassOutcome outcome = PassOutcome::done;
    CursorStop stop;  // outcome stopped: where and why

    static PassEnd done() { return {}; }
    static PassEnd absent() { return {PassOutcome::absent, {}}; }
    static PassEnd stopped(CursorStop at) { return {PassOutcome::stopped, at}; }
    // Stopped by `cursor`: its own stop when it has one, else its position
    // with `cause` (a check outside the cursor rejected what it read).
    static PassEnd stopped(const ByteCursor& cursor, StopCause cause) {
        return stopped(cursor.failed() ? cursor.stop() : CursorStop{cursor.position(), cause});
    }
    explicit operator bool() const { return outcome == PassOutcome::done; }
};

// "done", "absent", or the stop ("stopped at 0x1C: past the end").
std::string describe_pass_end(const PassEnd& end);

// How each pass of one conversion ended, in the passes' order.
struct ElfPassEnds {
    PassEnd sections;    // ELF header and section headers
    PassEnd debug_loc;
    PassEnd debug_info;
    PassEnd debug_line;
};

struct ElfState {
    ConversionContext& context;  // the run, the input and the output files
    const ElfFile& file;         // read by read_elf_sections, read only since
    const ReadingRules& rules;   // decided once per conversion (convert_elf)
};

}  // namespace kestrix::elf
