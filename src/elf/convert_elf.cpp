#include "elf/convert_elf.h"

#include "driver/converters.h"
#include "elf/debug_info.h"
#include "elf/debug_line.h"
#include "elf/debug_loc.h"
#include "elf/elf_sections.h"
#include "elf/module_notices.h"
#include "elf/passes_side_by_side.h"
#include "output/output_files.h"

namespace kestrix::elf {

const ElfPassEnds& run_elf_passes(ElfState& elf) {
    elf.pass_ends.sections = read_elf_sections(elf);
    return run_debug_passes(elf);
}

const ElfPassEnds& run_debug_passes(ElfState& elf) {
    ElfPassEnds& ends = elf.pass_ends;
    ends.debug_loc = read_debug_loc(elf);  // records where ".debug_loc" begins for the walk below
    if (read_info_and_line_side_by_side(elf, ends)) return ends;
    ends.debug_info = read_debug_info(elf);
    ends.debug_line = read_debug_line(elf);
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
    elf::ElfState elf(context);

    elf.pass_ends.sections = elf::read_elf_sections(elf);
    elf::ModuleReview review = elf::review_module(elf, elf.pass_ends.sections);
    if (review.readable) {
        elf::run_debug_passes(elf);
        elf::note_stopped_passes(elf, review);
    }
    run.notices.insert(run.notices.end(), review.notices.begin(), review.notices.end());

    const bool closed = close_output_files(run, files);
    return closed && review.readable;
}

}  // namespace kestrix
