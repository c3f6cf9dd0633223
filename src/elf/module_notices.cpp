#include "elf/module_notices.h"

#include <algorithm>
#include <string_view>

#include "driver/notices.h"
#include "elf/attribute_specs.h"
#include "elf/dwarf_codes.h"
#include "elf/dwarf_names.h"
#include "elf/dwarf_unit.h"
#include "elf/elf_sections.h"
#include "elf/form_value.h"
#include "elf/format_text.h"
#include "elf/leb128.h"

namespace kestrix::elf {

namespace {

constexpr std::size_t elf32_header_bytes = 52;
constexpr std::uint8_t class_32_bit = 1;
constexpr std::uint8_t class_64_bit = 2;
constexpr std::uint8_t data_little_endian = 1;
constexpr std::uint8_t data_big_endian = 2;
constexpr std::uint32_t et_rel = 1;             // e_type of a relocatable object
constexpr std::uint32_t shf_compressed = 0x800;  // sh_flags: the contents are compressed

// A name from the input quoted in a notice is cut here: a notice is one line.
constexpr std::size_t max_quoted_text = 200;

// The search for the declarations of skeleton unit entries reads at most
// this many times the size of ".debug_abbrev" (and at least
// min_abbrev_search bytes). Each unit's search begins at its own table, so
// the tables of a well-formed module are read about once; units that share
// a table with its entry's declaration far down would read it again for
// every unit.
constexpr std::size_t abbrev_search_rounds = 2;
constexpr std::size_t min_abbrev_search = std::size_t{1} << 20;

// Bytes after the DWARF 5 header fields that read_unit_header reads: the
// dwo_id of a skeleton unit.
constexpr std::size_t skeleton_id_bytes = 8;

std::string decimal(std::uint64_t value) {
    std::string text;
    append_decimal(text, static_cast<std::int64_t>(value));
    return text;
}

// Text from the input as a notice shows it: printable ASCII only, on one
// line, bounded.
std::string quoted(std::string_view text) {
    std::string shown;
    for (char c : text.substr(0, max_quoted_text)) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (text.size() > max_quoted_text) shown += "...";
    return shown;
}

bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::uint8_t ident_byte(const ElfState& elf, std::size_t at) {
    ByteCursor ident = cursor_over(elf.context.input);
    ident.skip(at);
    return ident.u8();
}

// e_type of a header that read_elf_sections did not read (a little-endian
// file read without "-g").
std::uint16_t little_endian_e_type(const ElfState& elf) {
    constexpr std::size_t e_type_offset = 16;
    ByteCursor header = cursor_over(elf.context.input);
    header.set_byte_order(ByteOrder::little);
    header.skip(e_type_offset);
    return header.u16();
}

// Where the section header table ends as read_elf_sections reads it: the
// headers lie e_shentsize bytes apart and each is read for its first
// section_header_bytes bytes at least. 0 without sections.
std::uint64_t section_table_end(const elf_header& h) {
    if (h.e_shnum == 0) return 0;
    return std::uint64_t{h.e_shoff} + std::uint64_t{h.e_shnum - 1} * h.e_shentsize +
           std::max<std::uint64_t>(h.e_shentsize, section_header_bytes);
}

// The last section of exactly that name (the one a reader takes), or 0.
std::uint16_t section_named(const ElfState& elf, std::string_view wanted) {
    std::uint16_t found = 0;
    for (std::size_t i = 0; i < elf.section_name_table.size(); ++i)
        if (elf.section_name_table[i] == wanted) found = static_cast<std::uint16_t>(i);
    return found;
}

// The first debugging section stored compressed, as a notice names it:
// "-gz" marks the sections SHF_COMPRESSED, older tools rename them
// ".zdebug_*". Empty when there is none.
std::string compressed_section(const ElfState& elf) {
    for (std::size_t i = 0; i < elf.section_name_table.size() && i < elf.section_table.size(); ++i) {
        const std::string_view name = elf.section_name_table[i];
        if (starts_with(name, ".zdebug_")) return quoted(name);
        if (starts_with(name, ".debug_") && (elf.section_table[i].sh_flags & shf_compressed) != 0)
            return quoted(name) + ", SHF_COMPRESSED";
    }
    return {};
}

// A .dwo file of split DWARF: its debugging sections are named *.dwo.
bool split_dwarf_file(const ElfState& elf) {
    for (const std::string_view name : elf.section_name_table)
        if (starts_with(name, ".debug_") && ends_with(name, ".dwo")) return true;
    return false;
}

// Calls `visit` with the header of each unit of the window, in order, until
// it returns false or a header is cut off. Units follow one another by
// their lengths; each header moves on by at least its length field.
template <class Visit>
void for_each_unit(const ElfState& elf, const SectionWindow& window, Visit visit) {
    const ByteCursor section = window_cursor(elf, window);
    if (section.failed()) return;
    std::size_t pos = window.begin;
    while (pos < window.end) {
        const UnitHeader unit = read_unit_header(section.at(pos));
        if (!unit.complete || !visit(unit)) return;
        pos = unit.end;
    }
}

// ".debug_info version 4" for the first unit of another version than 2,
// or nothing.
std::string version_sign(const ElfState& elf, const SectionWindow& window, const char* section) {
    std::string sign;
    for_each_unit(elf, window, [&](const UnitHeader& unit) {
        if (unit.version == 2) return true;
        sign = format_text("%s version %u", section, static_cast<unsigned>(unit.version));
        return false;
    });
    return sign;
}

// Forms that name a text in another section or refer within the unit: the
// reading without "-g" takes names as DW_FORM_string and type references as
// DW_FORM_ref_addr only.
bool form_of_standard_dwarf(std::uint32_t form) {
    switch (form) {
        case DW_FORM_strp:
        case DW_FORM_line_strp:
        case DW_FORM_strx:
        case DW_FORM_strx1:
        case DW_FORM_strx2:
        case DW_FORM_strx3:
        case DW_FORM_strx4:
        case DW_FORM_strp_sup:
        case DW_FORM_ref1:
        case DW_FORM_ref2:
        case DW_FORM_ref4:
        case DW_FORM_ref8:
        case DW_FORM_ref_udata:
        case DW_FORM_ref_sig8:
        case DW_FORM_ref_sup4:
        case DW_FORM_ref_sup8: return true;
        default: return false;
    }
}

// Passes over the attribute specifications of one declaration, up to and
// including its 0 0 pair; calls `visit` with each form until it returns
// false. False when the declaration is cut off (the cursor failed).
template <class Visit>
bool skip_specs(ByteCursor& cursor, Visit visit) {
    for (;;) {
        const std::uint32_t name = read_uleb128(cursor);
        const std::uint32_t form = read_uleb128(cursor);
        if (cursor.failed()) return false;
        if (name == 0 && form == 0) return true;
        if (!visit(form)) return true;
        if (form == DW_FORM_implicit_const) read_sleb128(cursor);
    }
}

// "DW_FORM_strp" for the first such form among all declarations of
// ".debug_abbrev", or nothing.
std::string form_sign(const ElfState& elf) {
    ByteCursor cursor = window_cursor(elf, elf.abbrev_window);
    std::uint32_t found = 0;
    while (!cursor.at_end() && found == 0) {
        if (read_uleb128(cursor) == 0) continue;  // the end of one table
        read_uleb128(cursor);                      // tag
        cursor.u8();                               // children
        skip_specs(cursor, [&](std::uint32_t form) {
            if (form_of_standard_dwarf(form)) found = form;
            return found == 0;
        });
    }
    if (found == 0) return {};
    const std::string name = name_form_read(found, true);  // "DW_FORM_strp(0x0E)" and blanks
    return name.substr(0, name.find('('));
}

// The specifications of declaration `code` in the table at `table_offset`
// of ".debug_abbrev", decoded; empty when it is not found before the
// table's end or before `budget` bytes are read (the budget shrinks by what
// was read).
std::vector<DeclaredAttribute> find_declaration(const ElfState& elf, std::uint64_t table_offset, std::uint32_t code,
                                                bool implicit_values, std::size_t& budget) {
    const SectionWindow& window = elf.abbrev_window;
    std::vector<DeclaredAttribute> specs;
    if (table_offset >= window.end - window.begin) return specs;
    ByteCursor cursor = window_cursor(elf, window).at(window.begin + static_cast<std::size_t>(table_offset));
    while (!cursor.failed()) {
        const std::size_t start = cursor.position();
        const std::uint32_t decl_code = read_uleb128(cursor);
        if (decl_code == 0) break;
        read_uleb128(cursor);  // tag
        cursor.u8();           // children
        const ByteCursor specs_start = cursor;
        const bool whole = skip_specs(cursor, [](std::uint32_t) { return true; });
        const std::size_t read = cursor.position() - start;
        if (read > budget) {
            budget = 0;
            break;
        }
        budget -= read;
        if (decl_code == code) {
            if (whole) decode_attribute_specs(specs_start, specs, implicit_values);
            break;
        }
    }
    return specs;
}

bool names_dwo_file(const DeclaredAttribute& spec) {
    return spec.name == DW_AT_dwo_name || spec.name == DW_AT_GNU_dwo_name;
}

// The name of the .dwo file that a skeleton unit entry gives, read as the
// standard reading reads its strings (".debug_str", ".debug_line_str" and,
// from the entry's DW_AT_str_offsets_base, ".debug_str_offsets"). Empty
// when it cannot be read.
std::string dwo_name(const ElfState& elf, const UnitHeader& unit, std::size_t first_entry,
                     const std::vector<DeclaredAttribute>& specs) {
    // The forms are read by the standard reading whatever the conversion's
    // reading: on a state of its own, quiet, over the same input.
    RunState quiet;
    quiet.standard_dwarf = true;
    ConversionContext context{quiet, elf.context.input, elf.context.files};
    ElfState probe(context, elf);
    probe.unit = unit;
    probe.address_size = unit.address_size;
    probe.bases = UnitBases{};
    probe.standard.str = StringSection(section_window(elf, section_named(elf, ".debug_str")));
    probe.standard.line_str = StringSection(section_window(elf, section_named(elf, ".debug_line_str")));
    probe.standard.str_offsets = IndexedSection(section_window(elf, section_named(elf, ".debug_str_offsets")));
    FormValue value;
    // The base first: the name may stand before it.
    for (const bool naming : {false, true}) {
        ByteCursor entry = window_cursor(probe, probe.info_window);
        entry.window(first_entry, unit.end);
        read_uleb128(entry);  // the abbreviation code
        for (const DeclaredAttribute& spec : specs) {
            if (spec.cut_off || entry.failed()) break;
            read_attribute_value(probe, entry, spec, value, naming ? ValueText::strings : ValueText::none);
            if (entry.failed()) break;
            if (!naming && spec.name == DW_AT_str_offsets_base) probe.bases.str_offsets = value.number;
            if (naming && names_dwo_file(spec) && value.form_class == FormClass::string) return quoted(value.text);
        }
    }
    return {};
}

// The skeleton units of split DWARF in ".debug_info": a DWARF 5 unit of type
// DW_UT_skeleton, or an earlier one whose unit entry names a .dwo file
// (DW_AT_GNU_dwo_name). The name is the first unit's.
struct Skeletons {
    std::size_t count = 0;
    std::string first_name;
};

Skeletons find_skeletons(const ElfState& elf) {
    Skeletons found;
    const SectionWindow& abbrevs = elf.abbrev_window;
    std::size_t budget = std::max(abbrev_search_rounds * (abbrevs.end - abbrevs.begin), min_abbrev_search);
    for_each_unit(elf, elf.info_window, [&](const UnitHeader& unit) {
        const bool dwarf5_skeleton = unit.version >= 5 && unit.unit_type == DW_UT_skeleton;
        const std::size_t first_entry = unit.first_entry + (dwarf5_skeleton ? skeleton_id_bytes : 0);
        if (unit.version < 2 || unit.version > 5 || (unit.version == 5 && !dwarf5_skeleton)) return true;
        // Earlier versions show it in the unit entry; a DWARF 5 skeleton
        // needs its entry only for the name of the first.
        if (!dwarf5_skeleton && budget == 0) return false;
        if (dwarf5_skeleton && found.count > 0) {
            ++found.count;
            return true;
        }
        ByteCursor entry = window_cursor(elf, elf.info_window);
        entry.window(first_entry, unit.end);
        const std::uint32_t code = read_uleb128(entry);
        const std::vector<DeclaredAttribute> specs =
            entry.failed() ? std::vector<DeclaredAttribute>{}
                           : find_declaration(elf, unit.abbrev_offset, code, unit.version >= 5, budget);
        const bool names_dwo = std::any_of(specs.begin(), specs.end(), names_dwo_file);
        if (!dwarf5_skeleton && !names_dwo) return true;
        if (++found.count == 1 && names_dwo) found.first_name = dwo_name(elf, unit, first_entry, specs);
        return true;
    });
    return found;
}

std::string split_dwarf_notice(const Skeletons& skeletons) {
    const std::string name = skeletons.first_name.empty() ? std::string("a .dwo file") : skeletons.first_name;
    if (skeletons.count == 1) return format_text(notices::split_dwarf, name.c_str());
    return format_text(notices::split_dwarf_several, name.c_str(), decimal(skeletons.count).c_str());
}

// The first sign that the module holds DWARF as today's compilers write
// it, which the reading without "-g" takes only in part; empty when there
// is none. Little-endian files are seen before their sections are read.
std::string standard_dwarf_sign(const ElfState& elf) {
    std::string sign = version_sign(elf, elf.info_window, ".debug_info");
    if (sign.empty()) sign = version_sign(elf, elf.line_window, ".debug_line");
    if (sign.empty()) sign = form_sign(elf);
    return sign;
}

void refuse(ModuleReview& review, std::string notice) {
    review.readable = false;
    review.notices.push_back(std::move(notice));
}

}  // namespace

namespace {

// The ELF header's findings; false when nothing more of the file is to be
// looked at.
bool review_header(const ElfState& elf, ModuleReview& review) {
    const bool standard = elf.context.run.standard_dwarf;
    const std::size_t input_size = elf.context.input.size;
    if (input_size < elf32_header_bytes) {
        refuse(review, format_text(notices::truncated_elf_header, decimal(input_size).c_str()));
        return false;
    }
    const std::uint8_t file_class = ident_byte(elf, 4);
    const std::uint8_t data_encoding = ident_byte(elf, 5);
    if (file_class == class_64_bit) {
        review.readable = !standard;  // "-g" fails on it; the plain reading reads nothing of it
        review.notices.push_back(notices::wide_elf);
        return false;
    }
    if (file_class != class_32_bit) return false;
    if (data_encoding == data_little_endian && !standard) {
        if (little_endian_e_type(elf) == et_rel) review.notices.push_back(notices::relocatable_object);
        review.notices.push_back(format_text(notices::standard_dwarf, "little-endian"));
        review.read_in_part = true;
        return false;
    }
    if (data_encoding != data_little_endian && data_encoding != data_big_endian) return false;
    // read_elf_sections has read the rest of the header.
    if (const std::uint64_t table_end = section_table_end(elf.header); table_end > input_size) {
        refuse(review, format_text(notices::truncated_section_headers, decimal(input_size).c_str(),
                                   decimal(table_end).c_str()));
        return false;
    }
    return true;
}

// What the sections and the DWARF units show, once all section headers and
// names have been read.
void review_sections(const ElfState& elf, ModuleReview& review) {
    const bool standard = elf.context.run.standard_dwarf;
    if (split_dwarf_file(elf)) {
        review.notices.push_back(notices::split_dwarf_file);
        return;
    }
    // An object file's DWARF holds relocations not yet applied: "-g" does
    // not convert it; the plain reading goes on as it always did.
    if (elf.header.e_type == et_rel) {
        review.notices.push_back(notices::relocatable_object);
        review.readable = !standard;
    }
    if (const std::string compressed = compressed_section(elf); !compressed.empty())
        refuse(review, format_text(notices::compressed_sections, compressed.c_str()));
    if (!review.readable) return;

    if (elf.debug_info_index == 0 && elf.debug_line_index == 0) {
        review.notices.push_back(notices::no_debugging_information);
        return;
    }
    if (const Skeletons skeletons = find_skeletons(elf); skeletons.count > 0)
        review.notices.push_back(split_dwarf_notice(skeletons));
    if (standard) return;
    if (const std::string sign = standard_dwarf_sign(elf); !sign.empty()) {
        review.notices.push_back(format_text(notices::standard_dwarf, sign.c_str()));
        review.read_in_part = true;
    }
}

}  // namespace

ModuleReview review_module(const ElfState& elf, const PassEnd& sections) {
    ModuleReview review;
    if (review_header(elf, review) && sections.outcome == PassOutcome::done) review_sections(elf, review);
    return review;
}

void note_stopped_passes(const ElfState& elf, ModuleReview& review) {
    if (review.read_in_part) return;
    const struct {
        const char* section;
        const PassEnd& end;
    } passes[] = {{".debug_loc", elf.pass_ends.debug_loc},
                  {".debug_info", elf.pass_ends.debug_info},
                  {".debug_line", elf.pass_ends.debug_line}};
    for (const auto& pass : passes) {
        if (pass.end.outcome != PassOutcome::stopped) continue;
        std::string offset = "0x";
        append_hex(offset, pass.end.stop.offset, 1);
        review.notices.push_back(format_text(notices::pass_stopped, pass.section, offset.c_str(),
                                             std::string(stop_cause_text(pass.end.stop.cause)).c_str()));
    }
}

}  // namespace kestrix::elf
