#include "elf/dwarf/abbrev_table.h"

#include <algorithm>
#include <string>

#include "driver/trace.h"
#include "elf/dwarf/dwarf_codes.h"
#include "elf/dwarf/dwarf_names.h"
#include "elf/format_text.h"
#include "elf/dwarf/leb128.h"

namespace kestrix::elf {

namespace {

void clear_abbrevs(AbbrevTable& table) {
    for (std::uint32_t code : table.used) table.slots[code] = AbbrevDecl{};
    table.used.clear();
    table.loaded = false;
}

// A trace row of one 2-byte field holding `value` (its low 16 bits).
void trace_value_row(RunState& run, OutStream* file, std::string_view label, std::uint32_t value) {
    trace_values(run, file, label, &value, 1, 2);
}

void trace_declaration_start(RunState& run, OutStream* file, std::uint32_t code, std::uint32_t tag) {
    if (run.tracing())
        trace_line(run, file, format_text("/----- .debug_addrev Section [% 3d] -----\n", static_cast<int>(code)));
    trace_value_row(run, file, "/Entry", code);
    trace_value_row(run, file, "/Tag", tag);
}

void trace_specification(RunState& run, OutStream* file, std::uint32_t name, std::uint32_t form, bool later_names) {
    if (!run.tracing()) return;
    char line[2 * max_code_text + 3];
    char* p = line;
    *p++ = '/';
    p = put_attribute_read(p, name, later_names);
    *p++ = ' ';
    p = put_form_read(p, form, later_names);
    *p++ = '\n';
    trace_line(run, file, std::string_view(line, static_cast<std::size_t>(p - line)));
}

// The parser: reads the declarations from the cursor's position up to the
// zero byte where the next would begin (or the section end), into the
// table's slots and specifications, tracing them. Returns the bytes read.
std::size_t parse_declarations(const ElfState& elf, AbbrevTable& table, ByteCursor cursor) {
    RunState& run = elf.context.run;
    OutStream* symbol_file = &elf.context.files.symbol_file;
    const std::size_t start = cursor.position();
    while (cursor.peek() != 0) {
        const std::uint32_t code = read_uleb128(cursor);
        const std::uint32_t tag = read_uleb128(cursor);
        trace_declaration_start(run, symbol_file, code, tag);
        const bool has_children = cursor.peek() != 0;  // DW_CHILDREN_yes
        trace_fields(run, symbol_file, "/Childe", cursor, 1, 1);
        const std::size_t specs_pos = cursor.position();
        std::size_t specs_end = table.section_end;
        for (std::size_t specs = 0; cursor.peek(0) != 0 || cursor.peek(1) != 0; ++specs) {
            if (specs == max_attribute_specs) specs_end = cursor.position();
            const std::uint32_t name = read_uleb128(cursor);
            const std::uint32_t form = read_uleb128(cursor);
            // The value of DW_FORM_implicit_const stands in the declaration.
            // A value that stands in the declaration follows its pair.
            if (form_layout(elf.rules.forms, form).size == FormSize::implicit) read_sleb128_64(cursor);
            trace_specification(run, symbol_file, name, form, elf.rules.later_names_traced);
        }
        cursor.skip(2);
        if (code != 0 && code < abbrev_slots) {
            if (!table.slots[code].present) table.used.push_back(code);
            AbbrevDecl decl{true, tag, specs_pos, specs_end, static_cast<std::uint32_t>(table.specs.size()), 0,
                            has_children};
            decode_attribute_specs(specs_cursor(elf, table, decl), table.specs, elf.rules.forms);
            decl.spec_count = static_cast<std::uint32_t>(table.specs.size() - decl.first_spec);
            table.slots[code] = decl;
        }
    }
    return cursor.position() - start;
}

// The cache of tables by offset, used only without trace output (a traced
// run shows every table where a unit uses it).

// Fills the slots from the table kept for `offset`; false when none is kept.
bool restore_kept(AbbrevTable& table, std::uint32_t offset) {
    auto known = table.by_offset.find(offset);
    if (known == table.by_offset.end()) return false;
    for (const auto& [code, decl] : known->second) {
        table.slots[code] = decl;
        table.used.push_back(code);
    }
    return true;
}

// Keeps the table just read for later units, within max_kept_abbrev_entries.
void keep_table(AbbrevTable& table, std::uint32_t offset, std::size_t bytes_read, std::size_t specs_start) {
    table.bytes_read += bytes_read;
    if (table.kept_entries + table.used.size() > max_kept_abbrev_entries) return;
    table.kept_entries += table.used.size();
    if (table.reused_offsets &&
        !std::binary_search(table.reused_offsets->begin(), table.reused_offsets->end(), offset)) {
        table.unkept_specs = true;
        table.unkept_specs_from = specs_start;
        return;
    }
    auto& kept = table.by_offset[offset];
    for (std::uint32_t code : table.used) kept.emplace_back(code, table.slots[code]);
}

}  // namespace

bool read_abbrevs(const ElfState& elf, AbbrevTable& table, std::uint32_t debug_abbrev_offset) {
    if (elf.file.sections[DebugSection::abbrev].index == 0) return false;
    // Decided once: without trace output tables are kept by offset.
    const bool cached = !elf.context.run.tracing();
    // Units usually share their declarations; the same offset is the same
    // table.
    if (cached && table.loaded && table.loaded_offset == debug_abbrev_offset) return true;
    clear_abbrevs(table);
    if (!cached) table.specs.clear();  // no table is kept for later units
    if (table.unkept_specs) {
        table.specs.resize(table.unkept_specs_from);
        table.unkept_specs = false;
    }

    const ByteCursor section = window_cursor(elf.file, elf.file.sections[DebugSection::abbrev]);
    table.section_end = section.end();
    if (cached) {
        if (restore_kept(table, debug_abbrev_offset)) {
            table.loaded = true;
            table.loaded_offset = debug_abbrev_offset;
            return true;
        }
        const std::size_t section_size = section.end() - section.position();
        if (table.bounded && table.bytes_read > std::max(2 * section_size, max_abbrev_rereading)) return false;
    }
    const std::size_t specs_start = table.specs.size();
    const std::size_t bytes_read =
        parse_declarations(elf, table, section.at(section.position() + std::size_t{debug_abbrev_offset}));
    table.loaded = true;
    table.loaded_offset = debug_abbrev_offset;
    if (cached) keep_table(table, debug_abbrev_offset, bytes_read, specs_start);
    return true;
}

const AbbrevDecl* find_abbrev(const AbbrevTable& table, std::uint32_t code) {
    if (code == 0 || code >= abbrev_slots) return nullptr;
    const AbbrevDecl& decl = table.slots[code];
    return decl.present ? &decl : nullptr;
}

ByteCursor specs_cursor(const ElfState& elf, const AbbrevTable& table, const AbbrevDecl& decl) {
    const std::size_t end = std::min(table.section_end, decl.specs_end);
    ByteCursor specs = cursor_over(elf.context.input);
    specs.window(std::min(decl.specs_pos, end), end);
    return specs;
}

std::span<const DeclaredAttribute> declared_attributes(const AbbrevTable& table, const AbbrevDecl& decl) {
    return std::span<const DeclaredAttribute>(table.specs).subspan(decl.first_spec, decl.spec_count);
}

}  // namespace kestrix::elf
