#include "elf/elf_sections.h"

#include <algorithm>

#include "driver/field_readers.h"
#include "driver/trace.h"
#include "elf/format_text.h"
#include "elf/register_names.h"

namespace kestrix::elf {

namespace {

struct FieldRow {
    const char* label;
    std::size_t offset;  // from the start of the header
    std::size_t count;
    unsigned width;
};

// The ELF header rows, each read from its own place in the file.
constexpr FieldRow elf_header_rows[] = {
    {"/e_ident", 0, 16, 1},     {"/e_type", 16, 1, 2},      {"/e_machine", 18, 1, 2},
    {"/e_version", 20, 1, 4},   {"/e_entry", 24, 1, 4},     {"/e_phoff", 28, 1, 4},
    {"/e_sh0ff", 32, 1, 4},     {"/e_flags", 36, 1, 4},     {"/e_ehsize", 40, 1, 2},
    {"/e_phentsize", 42, 1, 2}, {"/e_phnum", 44, 1, 2},     {"/e_shentsize", 46, 1, 2},
    {"/e_shnum", 48, 1, 2},     {"/e_shstrndx", 50, 1, 2},
};

// The section header rows; sh_addr is shown twice.
constexpr FieldRow section_header_rows[] = {
    {"/sh_name", 0, 1, 4},      {"/sh_type", 4, 1, 4},      {"/sh_flags", 8, 1, 4},
    {"/sh_addr", 12, 1, 4},     {"/sh_addr", 12, 1, 4},     {"/sh_offset", 16, 1, 4},
    {"/sh_size", 20, 1, 4},     {"/sh_link", 24, 1, 4},     {"/sh_info", 28, 1, 4},
    {"/sh_addralign", 32, 1, 4}, {"/sh_entsize", 36, 1, 4},
};

constexpr std::uint8_t class_32_bit = 1;
constexpr std::uint8_t data_little_endian = 1;
constexpr std::uint8_t data_big_endian = 2;

// Traces the rows of a header that begins at `start`, its numbers in
// `order`. Stopped (nothing more traced) at the first row whose bytes are
// not all in the input.
PassEnd trace_rows(ElfState& elf, std::size_t start, const FieldRow* rows, std::size_t row_count, ByteOrder order) {
    OutStream* symbol_file = &elf.context.files.symbol_file;
    ByteCursor input = cursor_over(elf.context.input);
    input.set_byte_order(order);
    for (std::size_t r = 0; r < row_count; ++r) {
        const FieldRow& row = rows[r];
        ByteCursor field = input.at(start);
        if (field.failed() || !field.skip(row.offset) || !field.has(row.count * row.width))
            return PassEnd::stopped(field, StopCause::past_end);
        trace_fields(elf.context.run, symbol_file, row.label, field, row.count, row.width);
    }
    return PassEnd::done();
}

void fill_elf_header(const ElfState& elf, elf_header& h) {
    ByteCursor c = cursor_over(elf.context.input);
    c.set_byte_order(elf.byte_order);
    c.skip(16);
    h = elf_header{};
    h.e_type = c.u16();
    h.e_machine = c.u16();
    h.e_version = c.u32();
    h.e_entry = c.u32();
    h.e_phoff = c.u32();
    h.e_shoff = c.u32();
    h.e_flags = c.u32();
    h.e_ehsize = c.u16();
    h.e_phentsize = c.u16();
    h.e_phnum = c.u16();
    h.e_shentsize = c.u16();
    h.e_shnum = c.u16();
    h.e_shstrndx = c.u16();
}

section_header read_section_header(ByteCursor c) {
    section_header sh;
    sh.sh_name = c.u32();
    sh.sh_type = c.u32();
    sh.sh_flags = c.u32();
    sh.sh_addr = c.u32();
    sh.sh_offset = c.u32();
    sh.sh_size = c.u32();
    sh.sh_link = c.u32();
    sh.sh_info = c.u32();
    sh.sh_addralign = c.u32();
    sh.sh_entsize = c.u32();
    return sh;
}

// Steps through the section headers, e_shentsize bytes apart, whatever that
// field holds. A header that runs past the input stops the pass there.
PassEnd read_section_headers(ElfState& elf) {
    const elf_header& h = elf.header;
    OutStream* symbol_file = &elf.context.files.symbol_file;
    elf.section_table.clear();
    elf.section_table.reserve(h.e_shnum);
    for (std::uint32_t i = 0; i < h.e_shnum; ++i) {
        const std::uint64_t at = std::uint64_t{h.e_shoff} + std::uint64_t{i} * h.e_shentsize;
        if (at > elf.context.input.size || elf.context.input.size - at < section_header_bytes)
            return PassEnd::stopped({static_cast<std::size_t>(std::min<std::uint64_t>(at, elf.context.input.size)),
                                     StopCause::past_end});
        const std::size_t start = static_cast<std::size_t>(at);
        trace_line(elf.context.run, symbol_file,
                   format_text("/---------- Section Header [% 3d] ----------\n", static_cast<int>(i)));
        trace_rows(elf, start, section_header_rows, std::size(section_header_rows), elf.byte_order);
        ByteCursor header = cursor_over(elf.context.input).at(start);
        header.set_byte_order(elf.byte_order);
        elf.section_table.push_back(read_section_header(header));
    }
    return PassEnd::done();
}

// Names come from the section named by e_shstrndx. SHN_UNDEF (0) or a number
// beyond the sections read means there is no name section: every name is
// empty. A name section that runs past the input, or a name that lies or runs
// outside it, stops the pass.
PassEnd read_section_names(ElfState& elf) {
    const std::size_t count = elf.section_table.size();
    elf.section_name_table.assign(count, std::string_view{});
    const std::uint32_t names_index = elf.header.e_shstrndx;
    const bool has_names = names_index != 0 && names_index < count;
    if (has_names && !section_within_input(elf, static_cast<std::uint16_t>(names_index)))
        return PassEnd::stopped({std::min<std::size_t>(elf.section_table[names_index].sh_offset, elf.context.input.size),
                                 StopCause::past_end});
    for (std::size_t i = 0; i < count; ++i) {
        if (has_names) {
            ByteCursor names = section_cursor(elf, static_cast<std::uint16_t>(names_index));
            names.skip(elf.section_table[i].sh_name);
            std::string_view name = names.c_string();
            if (names.failed()) return PassEnd::stopped(names.stop());
            elf.section_name_table[i] = name;
        }
        trace_line(elf.context.run, &elf.context.files.symbol_file,
                   format_text("/Section Name [% 3d]%s\n", static_cast<int>(i),
                               std::string(elf.section_name_table[i]).c_str()));
    }
    return PassEnd::done();
}

// The first of the four names that a section's name begins with wins; a later
// section that matches the same name replaces an earlier one.
void find_debug_sections(ElfState& elf) {
    for (std::size_t i = 0; i < elf.section_table.size(); ++i) {
        const std::string_view name = elf.section_name_table[i];
        const auto index = static_cast<std::uint16_t>(i);
        if (match_prefix(name, ".debug_info")) {
            // address_size is byte 10 of the section: the address_size field
            // of its first unit header. A section too short to hold it has no
            // unit to read; address_size is then left as it was and the
            // search goes on, so the other sections are still found.
            ByteCursor info = section_cursor(elf, index);
            elf.debug_info_index = index;
            if (info.skip(10) && !info.at_end()) elf.address_size = info.u8();
        } else if (match_prefix(name, ".debug_abbrev")) {
            elf.debug_abbrev_index = index;
        } else if (match_prefix(name, ".debug_line")) {
            elf.debug_line_index = index;
        } else if (match_prefix(name, ".debug_loc")) {
            elf.debug_loc_index = index;
        }
    }
}

// The sections by their exact names, as the standard names them: a prefix
// would take ".debug_line_str" for ".debug_line". The first unit header
// gives the address size, in its own version's layout.
void find_standard_sections(ElfState& elf) {
    SectionWindow str, line_str, str_offsets, addr, loclists, rnglists;
    for (std::size_t i = 0; i < elf.section_table.size(); ++i) {
        const std::string_view name = elf.section_name_table[i];
        const auto index = static_cast<std::uint16_t>(i);
        if (name == ".debug_info") elf.debug_info_index = index;
        else if (name == ".debug_abbrev") elf.debug_abbrev_index = index;
        else if (name == ".debug_line") elf.debug_line_index = index;
        else if (name == ".debug_loc") elf.debug_loc_index = index;
        else if (name == ".debug_str") str = section_window(elf, index);
        else if (name == ".debug_line_str") line_str = section_window(elf, index);
        else if (name == ".debug_str_offsets") str_offsets = section_window(elf, index);
        else if (name == ".debug_addr") addr = section_window(elf, index);
        else if (name == ".debug_loclists") loclists = section_window(elf, index);
        else if (name == ".debug_rnglists") rnglists = section_window(elf, index);
    }
    elf.standard = StandardSections{StringSection(str),          StringSection(line_str), IndexedSection(str_offsets),
                                    IndexedSection(addr),         IndexedSection(loclists), IndexedSection(rnglists)};
    if (elf.debug_info_index != 0) {
        const UnitHeader first = read_unit_header(section_cursor(elf, elf.debug_info_index));
        if (first.complete) elf.address_size = first.address_size;
    }
}

void set_section_windows(ElfState& elf) {
    elf.info_window = section_window(elf, elf.debug_info_index);
    elf.abbrev_window = section_window(elf, elf.debug_abbrev_index);
    elf.line_window = section_window(elf, elf.debug_line_index);
    elf.loc_window = section_window(elf, elf.debug_loc_index);
}

// Machines whose registers the three families name: SH, H8/300 and the
// H8/300H, H8S and H8/500 of the extended H8 family.
bool named_register_family(std::uint32_t e_machine) {
    constexpr std::uint32_t sh = 42, h8_300 = 46, h8_300h = 47, h8s = 48, h8_500 = 49;
    return e_machine == sh || e_machine == h8_300 || e_machine == h8_300h || e_machine == h8s || e_machine == h8_500;
}

}  // namespace

PassEnd read_elf_sections(ElfState& elf) {
    ByteCursor ident = cursor_over(elf.context.input);
    ident.skip(4);
    const std::uint8_t file_class = ident.u8();
    const std::uint8_t data_encoding = ident.u8();
    const bool standard = elf.context.run.standard_dwarf;
    // The header's numbers are shown big-endian, but under "-g" in the
    // byte order that the header states.
    const ByteOrder shown_order = standard && data_encoding == data_little_endian ? ByteOrder::little : ByteOrder::big;
    trace_line(elf.context.run, &elf.context.files.symbol_file, "/<<<<<<<<<< ELF Header >>>>>>>>>>\n");
    if (PassEnd rows = trace_rows(elf, 0, elf_header_rows, std::size(elf_header_rows), shown_order); !rows)
        return rows;
    // The rows above cover the 52 header bytes. Only 32-bit big-endian files
    // are read further.
    if (file_class != class_32_bit) return PassEnd::stopped({4, StopCause::bad_value});
    if (standard && data_encoding == data_little_endian)
        elf.byte_order = ByteOrder::little;
    else if (data_encoding != data_big_endian)
        return PassEnd::stopped({5, StopCause::bad_value});
    fill_elf_header(elf, elf.header);
    elf.register_machine = elf.header.e_machine;
    if (standard && !named_register_family(elf.header.e_machine)) elf.register_machine = generic_register_machine;
    if (elf.header.e_shnum > max_sections) return PassEnd::stopped({48, StopCause::bound_reached});  // e_shnum
    if (PassEnd headers = read_section_headers(elf); !headers) return headers;
    if (PassEnd names = read_section_names(elf); !names) return names;
    if (standard)
        find_standard_sections(elf);
    else
        find_debug_sections(elf);
    set_section_windows(elf);
    return PassEnd::done();
}

}  // namespace kestrix::elf
