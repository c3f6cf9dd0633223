#include "elf/location/location_list.h"

#include <string>

#include "driver/field_readers.h"
#include "driver/trace.h"
#include "elf/format_text.h"
#include "elf/location/location_op.h"

namespace kestrix::elf {

namespace {

// Operation texts of one entry are kept to this many characters, so that
// they and the line end fit a 1024-byte line buffer.
constexpr std::size_t max_operation_texts = 1022;

}  // namespace

void read_location_list(const ElfState& elf, const UnitEncoding& unit, OutStream* file, std::uint32_t base,
                        FlocRows* rows, ByteCursor& cursor, bool need_end) {
    RunState& run = elf.context.run;
    const bool tracing = run.tracing();
    // The record is shared by the entries of one list. It starts cleared, so
    // an entry whose expression writes nothing, with no earlier entry that
    // did, gives code 0 and operand 0.
    location_operation record;
    int row_count = 0;
    std::string operation_texts;
    std::string operation_text;
    for (;;) {
        if (!need_end && !tracing && (rows == nullptr || row_count >= floc_rows)) return;
        const std::size_t entry_pos = cursor.position();
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        read_be_field(cursor, begin, static_cast<std::uint16_t>(unit.address_size));
        read_be_field(cursor, end, static_cast<std::uint16_t>(unit.address_size));
        if (begin == 0 && end == 0) return;  // closing entry (also where the input ends)
        begin += base;
        end += base;
        // The length byte is taken as unsigned: an expression of 128 to 255
        // bytes is decoded like any other.
        std::uint32_t remaining = cursor.u8();
        operation_texts.clear();
        while (remaining > 0 && !cursor.failed()) {
            const std::size_t before = cursor.position();
            decode_location_op(elf, unit, cursor, record, tracing ? &operation_text : nullptr);
            if (tracing && operation_texts.size() < max_operation_texts)
                operation_texts.append(operation_text, 0, max_operation_texts - operation_texts.size());
            const std::size_t taken = cursor.position() - before;
            remaining = taken >= remaining ? 0 : remaining - static_cast<std::uint32_t>(taken);
        }
        if (rows != nullptr && row_count < floc_rows) {
            (*rows)[0][row_count] = begin;
            (*rows)[1][row_count] = end;
            (*rows)[2][row_count] = record.opcode;
            (*rows)[3][row_count] = static_cast<std::uint32_t>(record.operand1);
        }
        if (row_count < floc_rows) ++row_count;
        if (tracing) {
            std::string line = format_text("/[0x%04X] beginning[0x%08X] ending[0x%08X] ",
                                           static_cast<unsigned>(entry_pos - elf.file.sections[DebugSection::loc].begin),
                                           begin, end);
            line += operation_texts;
            line += '\n';
            trace_line(run, file, line);
        }
    }
}

bool debug_loc_present(const ElfFile& file) {
    const SectionWindow& section = file.sections[DebugSection::loc];
    return section.found() && section.begin != 0;
}

ByteCursor location_list_cursor(const ElfFile& file, std::uint32_t offset) {
    const SectionWindow& loc = file.sections[DebugSection::loc];
    ByteCursor section = section_cursor(file, loc.index);
    if (!debug_loc_present(file)) section.fail();
    if (section.failed()) return section;
    return section.at(loc.begin + std::size_t{offset});
}

}  // namespace kestrix::elf
