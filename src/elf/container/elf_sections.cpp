#include "elf/container/elf_sections.h"

#include <algorithm>

#include "driver/field_readers.h"
#include "driver/trace.h"
#include "elf/format_text.h"
#include "elf/location/register_names.h"
#include "elf/dwarf/unit_encoding.h"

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
constexpr std::uint8_t class_64_bit = 2;
constexpr std::uint8_t data_little_endian = 1;
constexpr std::uint8_t data_big_endian = 2;

// Traces the rows of a header that begins at `start`, its numbers in
// `order`. Stopped (nothing more traced) at the first row whose bytes are
// not all in the input.
PassEnd trace_rows(ConversionContext& context, std::size_t start, const FieldRow* rows, std::size_t row_count,
                   ByteOrder order) {
    OutStream* symbol_file = &context.files.symbol_file;
    ByteCursor input = cursor_over(context.input);
    input.set_byte_order(order);
    for (std::size_t r = 0; r < row_count; ++r) {
        const FieldRow& row = rows[r];
        ByteCursor field = input.at(start);
        if (field.failed() || !field.skip(row.offset) || !field.has(row.count * row.width))
            return PassEnd::stopped(field, StopCause::past_end);
        trace_fields(context.run, symbol_file, row.label, field, row.count, row.width);
    }
    return PassEnd::done();
}

void fill_elf_header(const ElfFile& file, elf_header& h) {
    ByteCursor c = cursor_over(file.input);
    c.set_byte_order(file.byte_order);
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
PassEnd read_section_headers(ConversionContext& context, ElfFile& file) {
    const elf_header& h = file.header;
    OutStream* symbol_file = &context.files.symbol_file;
    file.section_table.clear();
    file.section_table.reserve(h.e_shnum);
    for (std::uint32_t i = 0; i < h.e_shnum; ++i) {
        const std::uint64_t at = std::uint64_t{h.e_shoff} + std::uint64_t{i} * h.e_shentsize;
        if (at > file.input.size || file.input.size - at < section_header_bytes)
            return PassEnd::stopped({static_cast<std::size_t>(std::min<std::uint64_t>(at, file.input.size)),
                                     StopCause::past_end});
        const std::size_t start = static_cast<std::size_t>(at);
        trace_line(context.run, symbol_file,
                   format_text("/---------- Section Header [% 3d] ----------\n", static_cast<int>(i)));
        trace_rows(context, start, section_header_rows, std::size(section_header_rows), file.byte_order);
        ByteCursor header = cursor_over(file.input).at(start);
        header.set_byte_order(file.byte_order);
        file.section_table.push_back(read_section_header(header));
    }
    return PassEnd::done();
}

// Names come from the section named by e_shstrndx. SHN_UNDEF (0) or a number
// beyond the sections read means there is no name section: every name is
// empty. A name section that runs past the input, or a name that lies or runs
// outside it, stops the pass.
PassEnd read_section_names(ConversionContext& context, ElfFile& file) {
    const std::size_t count = file.section_table.size();
    file.section_name_table.assign(count, std::string_view{});
    const std::uint32_t names_index = file.header.e_shstrndx;
    const bool has_names = names_index != 0 && names_index < count;
    if (has_names && !section_within_input(file, static_cast<std::uint16_t>(names_index)))
        return PassEnd::stopped({std::min<std::size_t>(file.section_table[names_index].sh_offset, file.input.size),
                                 StopCause::past_end});
    for (std::size_t i = 0; i < count; ++i) {
        if (has_names) {
            ByteCursor names = section_cursor(file, static_cast<std::uint16_t>(names_index));
            names.skip(file.section_table[i].sh_name);
            std::string_view name = names.c_string();
            if (names.failed()) return PassEnd::stopped(names.stop());
            file.section_name_table[i] = name;
        }
        trace_line(context.run, &context.files.symbol_file,
                   format_text("/Section Name [% 3d]%s\n", static_cast<int>(i),
                               std::string(file.section_name_table[i]).c_str()));
    }
    return PassEnd::done();
}

// SectionMatch::prefix: the first of the four names that a section's name
// begins with wins; a later section that matches the same name replaces an
// earlier one.
void find_sections_by_prefix(ElfFile& file) {
    constexpr DebugSection four[] = {DebugSection::info, DebugSection::abbrev, DebugSection::line, DebugSection::loc};
    for (std::size_t i = 0; i < file.section_table.size(); ++i) {
        const std::string_view name = file.section_name_table[i];
        const auto index = static_cast<std::uint16_t>(i);
        for (const DebugSection section : four) {
            if (!match_prefix(name, debug_section_names[static_cast<std::size_t>(section)])) continue;
            file.sections[section] = section_window(file, index);
            // address_size is byte 10 of the section: the address_size field
            // of its first unit header. A section too short to hold it has no
            // unit to read; address_size is then left as it was and the
            // search goes on, so the other sections are still found.
            ByteCursor info = section_cursor(file, index);
            if (section == DebugSection::info && info.skip(10) && !info.at_end()) file.address_size = info.u8();
            break;
        }
    }
}

// SectionMatch::exact: every section by its exact name, as the standard
// names them (a prefix would take ".debug_line_str" for ".debug_line"); the
// last of a name wins. The first unit header gives the address size, in its
// own version's layout.
void find_sections_by_name(ElfFile& file) {
    for (std::size_t i = 0; i < file.section_table.size(); ++i) {
        const std::string_view name = file.section_name_table[i];
        for (std::size_t section = 0; section < debug_section_count; ++section)
            if (name == debug_section_names[section])
                file.sections[static_cast<DebugSection>(section)] = section_window(file, static_cast<std::uint16_t>(i));
    }
    const SectionWindow& info = file.sections[DebugSection::info];
    if (info.index != 0) {
        const UnitEncoding first = read_unit_header(section_cursor(file, info.index));
        if (first.complete) file.address_size = first.address_size;
    }
}

// Machines whose registers the three families name: SH, H8/300 and the
// H8/300H, H8S and H8/500 of the extended H8 family.
bool named_register_family(std::uint32_t e_machine) {
    constexpr std::uint32_t sh = 42, h8_300 = 46, h8_300h = 47, h8s = 48, h8_500 = 49;
    return e_machine == sh || e_machine == h8_300 || e_machine == h8_300h || e_machine == h8s || e_machine == h8_500;
}

std::uint32_t register_machine(RegisterNaming naming, std::uint32_t e_machine) {
    if (naming == RegisterNaming::families_else_generic && !named_register_family(e_machine))
        return generic_register_machine;
    return e_machine;
}

}  // namespace

PassEnd read_elf_sections(ConversionContext& context, const ReadingRules& rules, ElfFile& file) {
    file.input = context.input;
    ByteCursor ident = cursor_over(file.input);
    ident.skip(4);
    const std::uint8_t file_class = ident.u8();
    const std::uint8_t data_encoding = ident.u8();
    // The header's numbers are shown big-endian, but in the byte order the
    // header states where the rules read little-endian files.
    const ByteOrder shown_order =
        rules.little_endian_files && data_encoding == data_little_endian ? ByteOrder::little : ByteOrder::big;
    trace_line(context.run, &context.files.symbol_file, "/<<<<<<<<<< ELF Header >>>>>>>>>>\n");
    if (PassEnd rows = trace_rows(context, 0, elf_header_rows, std::size(elf_header_rows), shown_order); !rows)
        return rows;
    // The rows above cover the 52 header bytes. Only 32-bit files of a byte
    // order the rules take are read further.
    if (file_class != class_32_bit) {
        file.wide = file_class == class_64_bit;
        return PassEnd::stopped({4, StopCause::bad_value});
    }
    if (rules.little_endian_files && data_encoding == data_little_endian)
        file.byte_order = ByteOrder::little;
    else if (data_encoding != data_big_endian)
        return PassEnd::stopped({5, StopCause::bad_value});
    fill_elf_header(file, file.header);
    file.register_machine = register_machine(rules.registers, file.header.e_machine);
    if (file.header.e_shnum > max_sections) return PassEnd::stopped({48, StopCause::bound_reached});  // e_shnum
    if (PassEnd headers = read_section_headers(context, file); !headers) return headers;
    file.discarded_code = find_discarded_code(file.section_table);
    if (PassEnd names = read_section_names(context, file); !names) return names;
    switch (rules.sections) {
        case SectionMatch::prefix: find_sections_by_prefix(file); break;
        case SectionMatch::exact: find_sections_by_name(file); break;
    }
    return PassEnd::done();
}

}  // namespace kestrix::elf
