// The line-number program header as DWARF 2 to 5 define it, each version
// in its own layout (LineUnits::by_version).
#include <algorithm>

#include "driver/trace.h"
#include "elf/dwarf/dwarf_names.h"
#include "elf/format_text.h"
#include "elf/dwarf/leb128.h"
#include "elf/line/line_entry_formats.h"
#include "elf/line/line_header.h"
#include "elf/line/line_opcode_names.h"

namespace kestrix::elf {

namespace {

// Columns of a trace row's label.
constexpr std::size_t label_columns = 20;

struct HeaderReader {
    const ElfState& elf;
    ByteCursor& unit;

    OutStream* line_file() { return &elf.context.files.line_file; }
    RunState& run() { return elf.context.run; }

    void trace(const std::string& text) { trace_line(run(), line_file(), text); }

    // Traces a value already decoded, as a field of `width` bytes.
    void value(const char* label, std::uint64_t decoded, unsigned width) {
        const std::uint32_t shown = static_cast<std::uint32_t>(decoded);
        trace_values(run(), line_file(), label, &shown, 1, width);
    }

    // Reads a field of `width` bytes in the file's byte order and traces it
    // as decoded, as long as the unit holds it.
    std::uint64_t field(const char* label, unsigned width) {
        const std::uint64_t decoded = unit.number(width);
        if (!unit.failed()) value(label, decoded, width);
        return decoded;
    }
};

std::string row_label(const char* label) {
    std::string text(label);
    text.resize(label_columns, ' ');
    return text;
}

void trace_format(HeaderReader& r, const std::vector<line_entry_format>& format) {
    if (!r.run().tracing()) return;
    for (const line_entry_format& pair : format) {
        std::string text = row_label("/format");
        name_line_content_type(text, pair.content_type);
        text += name_form(pair.form);
        text += '\n';
        r.trace(text);
    }
}

std::string cut(std::string_view name) { return std::string(name.substr(0, max_file_name)); }

void trace_file_entry(HeaderReader& r, std::string_view name, std::uint64_t directory, std::uint64_t time,
                      std::uint64_t length) {
    if (!r.run().tracing()) return;
    r.trace(format_text("/----- FileName[%s] Index[%d] Time[%d] Length[%d] -----\n", cut(name).c_str(),
                        static_cast<int>(directory), static_cast<int>(time), static_cast<int>(length)));
}

// Versions 2 to 4: zero-terminated include directories and file entries
// with LEB128 numbers, each table ended by an empty name.
PassEnd read_file_tables(HeaderReader& r, LineFileTable& files) {
    ByteCursor& unit = r.unit;
    std::string_view directory = unit.c_string();
    if (unit.failed()) return PassEnd::stopped(unit.stop());
    r.trace(format_text("/directories {%s]\n", cut(directory).c_str()));
    while (!directory.empty()) {
        directory = unit.c_string();
        if (unit.failed()) return PassEnd::stopped(unit.stop());
    }
    // Every entry takes at least four bytes, so the unit bounds the walk;
    // names past the 1024th are read and not kept.
    for (;;) {
        if (unit.at_end()) return PassEnd::stopped(unit, StopCause::past_end);
        if (unit.peek() == 0) break;
        std::string_view name;
        file_entry_fields fields;
        if (!read_file_entry(unit, name, fields, true)) return PassEnd::stopped(unit.stop());
        add_line_file(files, name);
        trace_file_entry(r, name, fields.directory, fields.time, fields.length);
    }
    return PassEnd::done();
}

// The entries that a table of `count` entries reads: all of them when its
// format has fields (each entry then takes at least one byte of the unit),
// else no more than a file table keeps.
std::uint64_t entries_to_read(std::uint64_t count, const std::vector<line_entry_format>& format) {
    return format.empty() ? std::min<std::uint64_t>(count, max_line_files) : count;
}

// Version 5: the directory and file-name tables, each an entry format, a
// count and the entries.
PassEnd read_formatted_tables(HeaderReader& r, const LineStringSections& strings, LineFileTable& files) {
    ByteCursor& unit = r.unit;
    std::vector<line_entry_format> format;

    if (!read_entry_format(unit, format)) return PassEnd::stopped(unit.stop());
    r.value("/dir_format", format.size(), 1);
    trace_format(r, format);
    const std::uint64_t directories = read_uleb128(unit);
    if (unit.failed()) return PassEnd::stopped(unit.stop());
    r.value("/dir_count", directories, 4);
    const std::uint64_t directories_read = entries_to_read(directories, format);
    for (std::uint64_t i = 0; i < directories_read; ++i) {
        line_entry entry;
        if (CursorStop stop = read_line_entry(unit, format, strings, entry); stop.cause != StopCause::none)
            return PassEnd::stopped(stop);
        if (i == 0) r.trace(format_text("/directories {%s]\n", cut(entry.path).c_str()));
    }
    if (directories == 0) r.trace("/directories {]\n");

    if (!read_entry_format(unit, format)) return PassEnd::stopped(unit.stop());
    r.value("/file_format", format.size(), 1);
    trace_format(r, format);
    const std::uint64_t file_count = read_uleb128(unit);
    if (unit.failed()) return PassEnd::stopped(unit.stop());
    r.value("/file_count", file_count, 4);
    const std::uint64_t files_read = entries_to_read(file_count, format);
    for (std::uint64_t i = 0; i < files_read; ++i) {
        line_entry entry;
        if (CursorStop stop = read_line_entry(unit, format, strings, entry); stop.cause != StopCause::none)
            return PassEnd::stopped(stop);
        add_line_file(files, entry.path);
        trace_file_entry(r, entry.path, entry.directory_index, entry.timestamp, entry.size);
        if (!entry.md5.empty() && r.run().tracing()) {
            std::string md5;
            for (unsigned char byte : entry.md5) append_hex(md5, byte, 2);
            r.trace("/----- MD5[" + md5 + "] -----\n");
        }
    }
    return PassEnd::done();
}

}  // namespace

PassEnd read_standard_line_header(const ElfState& elf, ByteCursor unit, const LineStringSections& strings,
                                  line_unit_header& header, LineFileTable& files) {
    header = line_unit_header{};
    files.names.clear();
    HeaderReader r{elf, unit};

    header.total_length = static_cast<std::uint32_t>(r.field("/length", 4));
    header.version = static_cast<std::uint16_t>(r.field("/version", 2));
    if (header.version >= 5) {
        header.address_size = static_cast<std::uint8_t>(r.field("/address_size", 1));
        header.segment_selector_size = static_cast<std::uint8_t>(r.field("/seg_sel_size", 1));
        header.first_file_number = 0;
    }
    header.prologue_length = static_cast<std::uint32_t>(r.field("/prologue", 4));
    header.minimum_instruction_length = static_cast<std::uint8_t>(r.field("/min", 1));
    if (header.version >= 4)
        header.maximum_operations_per_instruction = static_cast<std::uint8_t>(r.field("/max_ops", 1));
    if (header.maximum_operations_per_instruction == 0) header.maximum_operations_per_instruction = 1;
    header.default_is_stmt = static_cast<std::uint8_t>(r.field("/stmt", 1));
    header.line_base = static_cast<std::int8_t>(r.field("/l_base", 1));
    header.line_range = static_cast<std::uint8_t>(r.field("/l_range", 1));
    header.opcode_base = static_cast<std::uint8_t>(r.field("/o_base", 1));
    if (unit.failed()) return PassEnd::stopped(unit.stop());

    const std::size_t length_count = header.opcode_base == 0 ? 0 : header.opcode_base - 1u;
    if (!unit.has(length_count)) return PassEnd::stopped(unit, StopCause::past_end);
    ByteCursor lengths = unit;
    trace_fields(elf.context.run, r.line_file(), "/opcode", lengths, length_count, 1);
    for (std::size_t op = 1; op <= length_count; ++op) header.standard_opcode_lengths[op] = unit.u8();

    return header.version >= 5 ? read_formatted_tables(r, strings, files) : read_file_tables(r, files);
}

}  // namespace kestrix::elf
