/*
 * Reads a unit header in the fixed layout that read_line_header uses and traces each part into the
 * line file as it goes. A copy of the cursor keeps the fixed fields' values while the original
 * advances through the traced rows, so the two walk the same bytes. The opcode lengths, include
 * directories and file entries follow, and any overrun ends the pass with a stop.
 */
#include "elf/line/line_header.h"

#include "driver/trace.h"
#include "elf/format_text.h"
#include "elf/dwarf/leb128.h"

namespace kestrix::elf {

namespace {

// The opcode_base whose units keep single-byte file entry numbers.
constexpr std::uint8_t usual_opcode_base = 10;

// Traces one row when its bytes are all inside the unit; false otherwise.
bool trace_row(const ElfState& elf, ByteCursor& unit, const char* label, std::size_t count, unsigned width) {
    // The whole row is checked before anything is traced, so a row cut off by the cursor's end
    // traces nothing and the stop is reported from here.
    if (!unit.has(count * width)) {
        unit.fail();
        return false;
    }
    trace_fields(elf.context.run, &elf.context.files.line_file, label, unit, count, width);
    return true;
}

std::string cut_name(std::string_view name) { return std::string(name.substr(0, max_file_name)); }

}  // namespace

// The view points into the table's own string, so it holds only until the table changes.
std::string_view line_file_name(const LineFileTable& files, std::uint32_t slot) {
    return slot < files.names.size() ? std::string_view(files.names[slot]) : std::string_view{};
}

void add_line_file(LineFileTable& files, std::string_view name) {
    // A name past the 1024th is dropped, so each kept name's slot still matches its file number.
    if (files.names.size() < max_line_files) files.names.push_back(cut_name(name));
}

bool read_file_entry(ByteCursor& cursor, std::string_view& name, file_entry_fields& fields, bool leb128_fields) {
    name = cursor.c_string();
    // The cursor is checked once, at the end: a failure in any field, the name included, shows up
    // as the false return.
    if (leb128_fields) {
        fields.directory = read_uleb128(cursor);
        fields.time = read_uleb128(cursor);
        fields.length = read_uleb128(cursor);
    } else {
        fields.directory = cursor.u8();
        fields.time = cursor.u8();
        fields.length = cursor.u8();
    }
    return !cursor.failed();
}

PassEnd read_line_header(const ElfState& elf, ByteCursor unit, line_unit_header& header, LineFileTable& files) {
    RunState& run = elf.context.run;
    OutStream* line_file = &elf.context.files.line_file;
    header = line_unit_header{};
    files.names.clear();

    // The fixed fields, traced from `unit` and kept from `values`.
    ByteCursor values = unit;
    if (!trace_row(elf, unit, "/length", 1, 4) || !trace_row(elf, unit, "/version", 1, 2) ||
        !trace_row(elf, unit, "/prologue", 1, 4) || !trace_row(elf, unit, "/min", 1, 1) ||
        !trace_row(elf, unit, "/stmt", 1, 1) || !trace_row(elf, unit, "/l_base", 1, 1) ||
        !trace_row(elf, unit, "/l_range", 1, 1) || !trace_row(elf, unit, "/o_base", 1, 1))
        return PassEnd::stopped(unit, StopCause::past_end);
    // The kept values are read big-endian, whatever the file's byte order.
    header.total_length = values.be32();
    header.version = values.be16();
    header.prologue_length = values.be32();
    header.minimum_instruction_length = values.u8();
    values.skip(2);  // default_is_stmt, line_base: traced only
    header.line_range = values.u8();
    header.opcode_base = values.u8();

    // An opcode_base of 0 gives no lengths rather than wrapping. With the usual 10, the lengths of
    // opcodes 1 to 9 are kept, and slot op holds opcode op.
    const std::size_t length_count = header.opcode_base == 0 ? 0 : header.opcode_base - 1u;
    // peek reads ahead of `values` without moving it; the trace row below then checks that these
    // bytes lie inside the cursor.
    for (std::size_t op = 1; op <= length_count; ++op) header.standard_opcode_lengths[op] = values.peek(op - 1);
    if (!trace_row(elf, unit, "/opcode", length_count, 1)) return PassEnd::stopped(unit, StopCause::past_end);

    // Include directories: only the first is shown; none is kept.
    std::string_view directory = unit.c_string();
    if (unit.failed()) return PassEnd::stopped(unit.stop());
    trace_line(run, line_file,
               format_text("/directories {%s]\n", cut_name(directory).c_str()));
    // An empty name ends the list, so when the first directory is empty no more are read.
    while (!directory.empty()) {
        directory = unit.c_string();
        if (unit.failed()) return PassEnd::stopped(unit.stop());
    }

    // File entries up to the 0 byte where a name would begin, at most 1024.
    const bool leb128_fields = header.opcode_base != usual_opcode_base;
    // Once 1024 names are held, the loop ends without looking for the table's 0 byte.
    while (files.names.size() < max_line_files) {
        // The table's end lies outside the unit.
        if (unit.at_end()) return PassEnd::stopped(unit, StopCause::past_end);
        if (unit.peek() == 0) break;
        std::string_view name;
        file_entry_fields fields;
        if (!read_file_entry(unit, name, fields, leb128_fields)) return PassEnd::stopped(unit.stop());
        add_line_file(files, name);
        // The loop bound keeps the table below 1024 names before add_line_file, so back() is the
        // name just added, already cut.
        trace_line(run, line_file,
                   format_text("/----- FileName[%s] Index[%d] Time[%d] Length[%d] -----\n",
                               files.names.back().c_str(), static_cast<int>(fields.directory),
                               static_cast<int>(fields.time), static_cast<int>(fields.length)));
    }
    return PassEnd::done();
}

}  // namespace kestrix::elf
