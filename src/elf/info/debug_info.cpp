#include "elf/info/debug_info.h"

#include <algorithm>
#include <memory>
#include <variant>

#include "driver/trace.h"
#include "elf/dwarf/dwarf_names.h"
#include "elf/format_text.h"
#include "elf/info/info_walk.h"
#include "elf/dwarf/leb128.h"
#include "output/char_digits.h"

namespace kestrix::elf {

namespace {

constexpr std::size_t unit_header_size = 11;

// "% 3d": a blank or a minus sign before the digits, right-aligned in three
// columns.
char* put_signed_3(char* p, int value) {
    char number[1 + max_decimal_chars];
    number[0] = value < 0 ? '-' : ' ';
    const char* end = put_decimal(number + 1, value < 0 ? -std::int64_t{value} : std::int64_t{value});
    const auto size = static_cast<std::size_t>(end - number);
    for (std::size_t i = size; i < 3; ++i) *p++ = ' ';
    return put_text(p, std::string_view(number, size));
}

// "/[0x%04X] Tag[%s] Used .debug_addrev Section[% 3d] *\n", built in place:
// there is one for every entry of the pass. The tag is that of `decl`, or
// "Null entry" without one.
void trace_entry(InfoWalk& walk, std::size_t entry_start, const AbbrevDecl* decl, std::uint32_t code) {
    if (!walk.run.tracing()) return;
    char line[64 + max_code_text];
    const auto offset = static_cast<std::uint32_t>(entry_start - walk.section_start);
    char* p = put_text(line, "/[0x");
    for (std::uint32_t digits = 0x1000; digits > 1 && offset < digits; digits >>= 4) *p++ = '0';
    p = put_hex(p, offset);
    p = put_text(p, "] Tag[");
    p = decl ? put_tag_read(p, decl->tag, walk.rules.later_names_traced) : put_text(p, "Null entry");
    p = put_text(p, "] Used .debug_addrev Section[");
    p = put_signed_3(p, static_cast<int>(code));
    p = put_text(p, "] *\n");
    trace_line(walk.run, walk.symbol_file, std::string_view(line, static_cast<std::size_t>(p - line)));
}

void flush_symbol(InfoWalk& walk) {
    walk.run.count_symbol();
    note_table_full(walk);
    finish_struct_table(walk);
    if (walk.symbol_file) dump_struct_table(walk.symbol.table, *walk.symbol_file, walk.rules.entries.keep_unlocated);
    clear_struct_table(walk, ClearMode::next_symbol);
}

// The entries of one unit in stored order; every entry is taken as a
// possible symbol of its own.
void walk_unit_entries(InfoWalk& walk, std::size_t first_entry, std::size_t unit_end) {
    walk.symbol.last_entry = 0;
    clear_struct_table(walk, ClearMode::new_unit);
    // The runs remembered belong to the previous unit's declarations.
    if (!walk.unit.skip_ends.empty()) std::unordered_map<std::uint64_t, SkipEnd>().swap(walk.unit.skip_ends);
    ByteCursor cursor = info_cursor(walk, first_entry);
    while (cursor.position() < unit_end && !cursor.failed()) {
        const std::size_t entry_start = cursor.position();
        const std::uint32_t code = read_uleb128(cursor);
        const AbbrevDecl* decl = find_abbrev(walk.unit.abbrevs, code);
        if (!decl) {
            trace_entry(walk, entry_start, nullptr, code);
            continue;
        }
        trace_entry(walk, entry_start, decl, code);
        // Every entry of the pass counts its references afresh: unnamed
        // entries (parameters of prototypes, say) leave the table as it is,
        // and their counts must not use up those of the next named symbol.
        ++walk.symbol.serial;
        process_entry(walk, cursor, decl->tag, *decl, 0);
        if (walk.building_symbol()) flush_symbol(walk);
        if (walk.hand_off) walk.hand_off->between_steps();
    }
}

// Where a unit lies and where its declarations are. A unit whose length
// runs past the section ends with the section.
struct UnitPlace {
    std::size_t next_unit = 0;
    std::uint64_t abbrev_offset = 0;
    std::size_t abbrev_field = 0;  // where the header holds abbrev_offset
    bool walked = true;            // InfoUnits::by_version passes over some units by length
    UnitEncoding encoding;         // how the unit's values are encoded
};

// The fixed header: a big-endian length, the version (traced only), the
// abbreviation offset and the address size. Every unit is walked.
// Its values are encoded as the file's (file_encoding).
UnitPlace place_fixed_unit(const InfoWalk& walk, std::size_t unit_pos) {
    UnitPlace place;
    ByteCursor header = info_cursor(walk, unit_pos);
    const std::uint32_t unit_length = header.be32();
    header.skip(2);  // version: traced only
    place.abbrev_offset = header.be32();
    place.abbrev_field = unit_pos + 6;
    place.next_unit = std::min<std::uint64_t>(std::uint64_t{unit_pos} + unit_length + 4, walk.section_end);
    place.encoding = file_encoding(walk.elf.file);
    place.encoding.section_begin = walk.section_start;
    place.encoding.offset = unit_pos;
    place.encoding.end = place.next_unit;
    place.encoding.abbrev_offset = place.abbrev_offset;
    place.encoding.first_entry = unit_pos + unit_header_size;
    return place;
}

// The header in its own version's layout; units that are not walked are
// passed over by their length.
UnitPlace place_versioned_unit(const InfoWalk& walk, std::size_t unit_pos) {
    UnitPlace place;
    place.encoding = read_unit_header(info_cursor(walk, unit_pos));
    place.encoding.section_begin = walk.section_start;
    place.next_unit = std::min(std::max(place.encoding.end, unit_pos + 1), walk.section_end);
    place.abbrev_offset = place.encoding.abbrev_offset;
    place.abbrev_field = unit_pos + (place.encoding.version >= 5 ? 8 : 6);
    place.walked = place.encoding.walked();
    return place;
}

UnitPlace place_unit(const InfoWalk& walk, std::size_t unit_pos) {
    switch (walk.rules.info_units) {
        case InfoUnits::fixed_header: return place_fixed_unit(walk, unit_pos);
        case InfoUnits::by_version: return place_versioned_unit(walk, unit_pos);
    }
    return {};
}

// Where and why the pass stops at a unit whose declarations cannot be read.
PassEnd abbrevs_unreadable(const InfoWalk& walk, const UnitPlace& place) {
    return walk.elf.file.sections[DebugSection::abbrev].index == 0
               ? PassEnd::absent()
               : PassEnd::stopped({place.abbrev_field, StopCause::bound_reached});
}

// Loads the unit's declarations into the walk's table; false when they
// cannot be read (no ".debug_abbrev", an offset beyond 32 bits, the
// reading bound of read_abbrevs).
bool load_unit_abbrevs(InfoWalk& walk, AbbrevTable& table, const UnitPlace& place) {
    return place.abbrev_offset <= 0xffffffffu &&
           read_abbrevs(walk.elf, table, static_cast<std::uint32_t>(place.abbrev_offset));
}

// One unit of the fixed header: its header, its abbreviations and its
// entries. The position of the next unit, or where and why the pass stops
// (the abbreviations cannot be read).
std::variant<std::size_t, PassEnd> read_fixed_unit(InfoWalk& walk, std::size_t unit_pos) {
    {
        ByteCursor shown = info_cursor(walk, unit_pos);
        trace_fields(walk.run, walk.symbol_file, "/length", shown, 1, 4);
        trace_fields(walk.run, walk.symbol_file, "/version", shown, 1, 2);
        trace_fields(walk.run, walk.symbol_file, "/offset", shown, 1, 4);
        trace_fields(walk.run, walk.symbol_file, "/size", shown, 1, 1);
    }
    const UnitPlace place = place_unit(walk, unit_pos);
    walk.unit.encoding = place.encoding;
    if (!load_unit_abbrevs(walk, walk.unit.abbrevs, place)) return abbrevs_unreadable(walk, place);
    walk_unit_entries(walk, place.encoding.first_entry, place.next_unit);
    return place.next_unit;
}

// ---- units in their own version's layout ----

void trace_versioned_header(InfoWalk& walk, const UnitEncoding& unit) {
    if (!walk.run.tracing()) return;
    ByteCursor shown = info_cursor(walk, unit.offset);
    trace_fields(walk.run, walk.symbol_file, "/length", shown, 1, 4);
    if (unit.offset_size == 8) trace_fields(walk.run, walk.symbol_file, "/length", shown, 1, 8);
    trace_fields(walk.run, walk.symbol_file, "/version", shown, 1, 2);
    if (unit.version >= 5) {
        trace_fields(walk.run, walk.symbol_file, "/unit_type", shown, 1, 1);
        trace_fields(walk.run, walk.symbol_file, "/size", shown, 1, 1);
        trace_fields(walk.run, walk.symbol_file, "/offset", shown, 1, unit.offset_size);
    } else {
        trace_fields(walk.run, walk.symbol_file, "/offset", shown, 1, unit.offset_size);
        trace_fields(walk.run, walk.symbol_file, "/size", shown, 1, 1);
    }
}

// The base attributes of the unit entry (the first entry), read before any
// entry is walked: a value that needs a base may stand before it in the same
// entry. Its low address is read after the bases, as it may be an addrx.
// They go into the walk's encoding of the unit, which reads them.
void read_unit_bases(InfoWalk& walk) {
    UnitEncoding& unit = walk.unit.encoding;
    UnitBases& bases = unit.bases;
    bases = UnitBases{};
    FormValue value;
    for (int round = 0; round < 2; ++round) {
        ByteCursor cursor = info_cursor(walk, unit.first_entry);
        const AbbrevDecl* decl = find_abbrev(walk.unit.abbrevs, read_uleb128(cursor));
        if (!decl) return;
        for (const DeclaredAttribute& spec : declared_attributes(walk.unit.abbrevs, *decl)) {
            if (spec.cut_off || cursor.failed() || cursor.position() >= unit.end) return;
            read_attribute_value(walk.elf, unit, cursor, spec, value, ValueText::none);
            if (round == 1) {
                if (spec.name == DW_AT_low_pc && value.form_class == FormClass::address) bases.low_pc = value.number;
                continue;
            }
            if (spec.name == DW_AT_str_offsets_base) bases.str_offsets = value.number;
            else if (spec.name == DW_AT_addr_base) bases.addr = value.number;
            else if (spec.name == DW_AT_loclists_base) bases.loclists = value.number;
            else if (spec.name == DW_AT_rnglists_base) bases.rnglists = value.number;
        }
    }
}

// One unit in its own version's layout; units that are not walked are
// passed over by their length.
std::variant<std::size_t, PassEnd> read_versioned_unit(InfoWalk& walk, std::size_t unit_pos) {
    const UnitPlace place = place_unit(walk, unit_pos);
    trace_versioned_header(walk, place.encoding);
    if (!place.walked) return place.next_unit;
    walk.unit.encoding = place.encoding;
    if (!load_unit_abbrevs(walk, walk.unit.abbrevs, place)) return abbrevs_unreadable(walk, place);
    read_unit_bases(walk);
    walk_unit_entries(walk, place.encoding.first_entry, place.encoding.end);
    return place.next_unit;
}

}  // namespace

std::variant<std::size_t, PassEnd> read_info_unit(InfoWalk& walk, int number, std::size_t unit_pos) {
    trace_line(walk.run, walk.symbol_file,
               format_text("/<<<<<<<<<<<<<<<<<<<< .debug_info Section [% 3d] >>>>>>>>>>>>>>>>>>>>\n", number));
    switch (walk.rules.info_units) {
        case InfoUnits::fixed_header: return read_fixed_unit(walk, unit_pos);
        case InfoUnits::by_version: return read_versioned_unit(walk, unit_pos);
    }
    return PassEnd::done();
}

namespace {

// The offsets that occur more than once, sorted.
std::vector<std::uint32_t> repeated_offsets(std::vector<std::uint32_t> offsets) {
    std::sort(offsets.begin(), offsets.end());
    std::vector<std::uint32_t> repeated;
    for (std::size_t i = 1; i < offsets.size(); ++i)
        if (offsets[i] == offsets[i - 1] && (repeated.empty() || repeated.back() != offsets[i]))
            repeated.push_back(offsets[i]);
    return repeated;
}

}  // namespace

InfoPlan plan_info_units(InfoWalk& walk) {
    InfoPlan plan;
    // Every unit's place first: the offsets that units share are the only
    // tables worth keeping, here and in the walkers.
    std::vector<std::uint32_t> abbrev_offsets;
    for (std::size_t position = walk.section_start; position < walk.section_end;) {
        if (plan.units.size() == max_planned_units) return {};
        plan.units.push_back(position);
        const UnitPlace place = place_unit(walk, position);
        if (place.walked && place.abbrev_offset <= 0xffffffffu)
            abbrev_offsets.push_back(static_cast<std::uint32_t>(place.abbrev_offset));
        position = place.next_unit;
    }
    plan.reused_offsets = repeated_offsets(std::move(abbrev_offsets));

    // Then the units that a reading in order walks. The reading bound of
    // read_abbrevs counts over all units in order, and applies only to
    // tables read without trace output (read_abbrevs).
    const bool bounded = !walk.run.tracing();
    AbbrevTable checked;
    checked.reused_offsets = &plan.reused_offsets;
    for (std::size_t unit = 0; unit < plan.units.size(); ++unit) {
        const UnitPlace place = place_unit(walk, plan.units[unit]);
        // Declarations that can be looked for at all: ".debug_abbrev" is
        // there and the offset fits in 32 bits.
        const bool findable =
            walk.elf.file.sections[DebugSection::abbrev].index != 0 && place.abbrev_offset <= 0xffffffffu;
        if (!place.walked || (findable && (!bounded || load_unit_abbrevs(walk, checked, place)))) continue;
        plan.end = abbrevs_unreadable(walk, place);
        // A unit stopped by the reading bound writes nothing (it is reached
        // only without trace output); one stopped for a reason of its own
        // is walked, and stops the walker the same way.
        const bool stopped_by_bound = bounded && findable;
        plan.units.resize(stopped_by_bound ? unit : unit + 1);
        break;
    }
    return plan;
}

void clear_struct_table(InfoWalk& walk, ClearMode mode) {
    if (mode == ClearMode::new_unit) walk.unit.scope = ScopeValues{};
    clear_struct_entries(walk.symbol.table);
    ++walk.symbol.serial;
    walk.symbol.cuts_reported = 0;
    walk.symbol.highest_entry = 0;
    clear_member_walk(walk.symbol.members);
}

namespace {

// The units on `threads` threads, or one after another.
PassEnd walk_info_units(InfoWalk& walk, std::uint32_t threads) {
    if (PassEnd end; walk_units_on_threads(walk, threads, end)) return end;
    std::size_t position = walk.section_start;
    for (int unit = 0; position < walk.section_end; ++unit) {
        const std::variant<std::size_t, PassEnd> next = read_info_unit(walk, unit, position);
        if (const PassEnd* stop = std::get_if<PassEnd>(&next)) return *stop;
        position = std::get<std::size_t>(next);
    }
    return PassEnd::done();
}

}  // namespace

PassEnd read_debug_info(const ElfState& elf, std::uint32_t threads) {
    const SectionWindow& section = elf.file.sections[DebugSection::info];
    // A section at offset 0 would overlay the ELF header: taken as absent.
    if (section.index == 0 || !section.in_input || section.begin == 0) return PassEnd::absent();

    auto walk = std::make_unique<InfoWalk>(elf);
    walk->section_start = section.begin;
    walk->section_end = section.end;
    const PassEnd end = walk_info_units(*walk, threads);
    report_table_full(*walk);
    return end;
}

}  // namespace kestrix::elf
