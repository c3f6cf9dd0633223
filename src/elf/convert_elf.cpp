#include "elf/convert_elf.h"

#include "driver/converters.h"
#include "elf/container/elf_sections.h"
#include "elf/container/module_notices.h"
#include "elf/info/debug_info.h"
#include "elf/line/debug_line.h"
#include "elf/location/debug_loc.h"
#include "elf/threads/pass_schedule.h"
#include "output/output_files.h"

namespace kestrix::elf {

void run_debug_passes(const ElfState& elf, ElfPassEnds& ends) {
    ends.debug_loc = read_debug_loc(elf);
    // Which of the passes below run beside each other, and on how many
    // threads: decided here, once.
    const PassSchedule schedule = schedule_passes(elf.context.run);
    const InfoAndLineEnds info_and_line = read_info_and_line(elf, schedule);
    ends.debug_info = info_and_line.debug_info;
    ends.debug_line = info_and_line.debug_line;
}

ElfPassEnds run_elf_passes(ConversionContext& context, const ReadingRules& rules, ElfFile& file) {
    ElfPassEnds ends;
    ends.sections = read_elf_sections(context, rules, file);
    // From here on the file is read only.
    run_debug_passes(ElfState{context, file, rules}, ends);
    return ends;
}

}  // namespace kestrix::elf

namespace kestrix {

// Both output files get the header line; then the passes run in their fixed
// order. A pass that finds its section absent or stops early leaves its part
// of the output empty and the later passes still run, so the conversion
// succeeds whenever both files could be created and written whole, and the
// module is one this reader can read (see review_module, whose notices the
// driver prints at the end).
bool convert_elf(RunState& run, const std::string& line_file_name, const std::string& symbol_file_name,
                 ByteView input) {
    OutputFiles files;
    if (!open_output_files(run, files, line_file_name, symbol_file_name, true)) return false;

    ConversionContext context{run, input, files};
    // The one place where the switch is looked at: every pass reads by the
    // rules it chose.
    const elf::ReadingRules rules = run.standard_dwarf ? elf::ReadingRules::standard() : elf::ReadingRules::plain();
    elf::ElfFile file;
    elf::ElfPassEnds ends;
    ends.sections = elf::read_elf_sections(context, rules, file);
    // From here on the file is read only.
    const elf::ElfState elf{context, file, rules};
    elf::ModuleReview review = elf::review_module(elf, ends.sections);
    // What the module is comes first, then what the passes said of their
    // output.
    const auto before_passes = static_cast<std::ptrdiff_t>(run.notices.size());
    if (review.readable) {
        elf::run_debug_passes(elf, ends);
        elf::note_stopped_passes(ends, review);
    }
    run.notices.insert(run.notices.begin() + before_passes, review.notices.begin(), review.notices.end());

    const bool closed = close_output_files(run, files);
    return closed && review.readable;
}

}  // namespace kestrix
