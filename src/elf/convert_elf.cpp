#include "elf/convert_elf.h"

#include "driver/converters.h"
#include "elf/info/debug_info.h"
#include "elf/line/debug_line.h"
#include "elf/location/debug_loc.h"
#include "elf/container/elf_sections.h"
#include "elf/threads/pass_schedule.h"
#include "output/output_files.h"

namespace kestrix::elf {

ElfPassEnds run_elf_passes(ConversionContext& context, const ReadingRules& rules, ElfFile& file) {
    ElfPassEnds ends;
    ends.sections = read_elf_sections(context, rules, file);
    // From here on the file is read only.
    const ElfState elf{context, file, rules};
    ends.debug_loc = read_debug_loc(elf);
    // Which of the passes below run beside each other, and on how many
    // threads: decided here, once.
    const PassSchedule schedule = schedule_passes(context.run);
    const InfoAndLineEnds info_and_line = read_info_and_line(elf, schedule);
    ends.debug_info = info_and_line.debug_info;
    ends.debug_line = info_and_line.debug_line;
    return ends;
}

}  // namespace kestrix::elf

namespace kestrix {

// Both output files get the header line; then the passes run in their fixed
// order. A pass that finds its section absent or stops early leaves its part
// of the output empty and the later passes still run, so the conversion
// succeeds whenever both files could be created and written whole.
bool convert_elf(RunState& run, const std::string& line_file_name, const std::string& symbol_file_name,
                 ByteView input) {
    OutputFiles files;
    if (!open_output_files(files, line_file_name, symbol_file_name, true)) return false;

    ConversionContext context{run, input, files};
    // The one place where the switch is looked at: every pass reads by the
    // rules it chose.
    const elf::ReadingRules rules = run.standard_dwarf ? elf::ReadingRules::standard() : elf::ReadingRules::plain();
    elf::ElfFile file;
    elf::run_elf_passes(context, rules, file);

    const bool closed = close_output_files(files);
    // A 64-bit file fails the conversion where the rules say so
    // (wide_elf_fails), rather than giving an empty one.
    return closed && !(rules.wide_elf_fails && file.wide);
}

}  // namespace kestrix
