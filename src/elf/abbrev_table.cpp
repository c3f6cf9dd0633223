/*
 * Loads the abbreviation declarations of a unit into fixed slots indexed by code and answers
 * lookups from them. read_abbrevs walks the declarations at an offset and traces them into the
 * symbol file when tracing is on. It appends each declaration's decoded attribute pairs to the
 * table's shared specs list, and the slot records them by first index and count. Without tracing,
 * tables are cached by offset and restored without rereading, and the total rereading is capped.
 * specs_cursor and declared_attributes give the raw and the decoded pairs of one slot.
 */
#include "elf/abbrev_table.h"

#include <algorithm>
#include <string>

#include "driver/trace.h"
#include "elf/dwarf_names.h"
#include "elf/format_text.h"
#include "elf/leb128.h"

namespace kestrix {

namespace {

void clear_abbrevs(AbbrevTable& table) {
    // Resets only the slots listed in used, so a clear costs the number of codes declared rather
    // than all 1024 slots.
    for (std::uint32_t code : table.used) table.slots[code] = AbbrevDecl{};
    table.used.clear();
    table.loaded = false;
}

// A trace row of one 2-byte field holding `value` (its low 16 bits).
void trace_value_row(RunState& run, OutStream* file, std::string_view label, std::uint32_t value) {
    if (!run.tracing()) return;
    // Puts the high byte first so the two-byte field reads back as the value: code 300 traces as
    // "0x012C ".
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    ByteCursor field = cursor_over(ByteView{bytes, sizeof bytes});
    trace_fields(run, file, label, field, 1, 2);
}

}  // namespace

bool read_abbrevs(ElfState& elf, AbbrevTable& table, std::uint32_t debug_abbrev_offset) {
    if (elf.abbrev_window.index == 0) return false;
    RunState& run = elf.context.run;
    // Units usually share their declarations; without trace output a table
    // read from the same offset is the same table.
    if (!run.tracing() && table.loaded && table.loaded_offset == debug_abbrev_offset) return true;
    clear_abbrevs(table);
    // Without tracing, specs is kept, since cached tables point into it by index.
    if (run.tracing()) table.specs.clear();  // no table is kept for later units

    OutStream* symbol_file = &elf.context.files.symbol_file;
    const ByteCursor section = window_cursor(elf, elf.abbrev_window);
    table.section_end = section.end();
    if (!run.tracing()) {
        auto known = table.by_offset.find(debug_abbrev_offset);
        if (known != table.by_offset.end()) {
            for (const auto& [code, decl] : known->second) {
                table.slots[code] = decl;
                table.used.push_back(code);
            }
            table.loaded = true;
            table.loaded_offset = debug_abbrev_offset;
            return true;
        }
        const std::size_t section_size = section.end() - section.position();
        // Gives up once the bytes read across units exceed twice the section size or
        // max_abbrev_rereading, whichever is larger. This bounds the work that many distinct
        // offsets can cause.
        if (table.bytes_read > std::max(2 * section_size, max_abbrev_rereading)) return false;
    }
    ByteCursor cursor = section.at(section.position() + std::size_t{debug_abbrev_offset});
    const std::size_t start = cursor.position();
    while (cursor.peek() != 0) {
        const std::uint32_t code = read_uleb128(cursor);
        if (run.tracing())
            trace_line(run, symbol_file,
                       format_text("/----- .debug_addrev Section [% 3d] -----\n", static_cast<int>(code)));
        trace_value_row(run, symbol_file, "/Entry", code);
        const std::uint32_t tag = read_uleb128(cursor);
        trace_value_row(run, symbol_file, "/Tag", tag);
        trace_fields(run, symbol_file, "/Childe", cursor, 1, 1);
        const std::size_t specs_pos = cursor.position();
        std::size_t specs_end = table.section_end;
        for (std::size_t specs = 0; cursor.peek(0) != 0 || cursor.peek(1) != 0; ++specs) {
            // Pairs beyond max_attribute_specs are still walked, but they fall outside the
            // declaration's specs range.
            if (specs == max_attribute_specs) specs_end = cursor.position();
            const std::uint32_t name = read_uleb128(cursor);
            const std::uint32_t form = read_uleb128(cursor);
            if (run.tracing()) {
                std::string line = "/";
                line += name_attribute(name);
                line += ' ';
                line += name_form(form);
                line += '\n';
                trace_line(run, symbol_file, line);
            }
        }
        cursor.skip(2);
        if (code != 0 && code < abbrev_slots) {
            // A code declared twice keeps a single used entry, and the later declaration replaces
            // the slot. Codes 0 and 1024 and above are read past but not stored.
            if (!table.slots[code].present) table.used.push_back(code);
            AbbrevDecl decl{true, tag, specs_pos, specs_end, static_cast<std::uint32_t>(table.specs.size()), 0};
            decode_attribute_specs(specs_cursor(elf, table, decl), table.specs);
            decl.spec_count = static_cast<std::uint32_t>(table.specs.size() - decl.first_spec);
            table.slots[code] = decl;
        }
    }
    table.loaded = true;
    table.loaded_offset = debug_abbrev_offset;
    if (!run.tracing()) {
        table.bytes_read += cursor.position() - start;
        // A table is cached only while the total of cached entries stays within
        // max_kept_abbrev_entries; any table beyond that is reread when needed.
        if (table.kept_entries + table.used.size() <= max_kept_abbrev_entries) {
            auto& kept = table.by_offset[debug_abbrev_offset];
            for (std::uint32_t code : table.used) kept.emplace_back(code, table.slots[code]);
            table.kept_entries += table.used.size();
        }
    }
    return true;
}

const AbbrevDecl* find_abbrev(const AbbrevTable& table, std::uint32_t code) {
    if (code == 0 || code >= abbrev_slots) return nullptr;
    const AbbrevDecl& decl = table.slots[code];
    return decl.present ? &decl : nullptr;
}

ByteCursor specs_cursor(const ElfState& elf, const AbbrevTable& table, const AbbrevDecl& decl) {
    // The start is clamped as well, so the window never ends before it begins.
    const std::size_t end = std::min(table.section_end, decl.specs_end);
    ByteCursor specs = cursor_over(elf.context.input);
    specs.window(std::min(decl.specs_pos, end), end);
    return specs;
}

std::span<const DeclaredAttribute> declared_attributes(const AbbrevTable& table, const AbbrevDecl& decl) {
    return std::span<const DeclaredAttribute>(table.specs).subspan(decl.first_spec, decl.spec_count);
}

}  // namespace kestrix
