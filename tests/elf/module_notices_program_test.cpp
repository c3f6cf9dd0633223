// What the console says of an ELF module that Kestrix cannot read, or reads
// only in part: one English line after the completion report (or after the
// failure message), run as a user runs the program. Each case is a module
// built by the test tree's builders, the switches, and the exact lines and
// status expected after the echo.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/messages.h"
#include "elf/dwarf_codes.h"
#include "support/byte_writer.h"
#include "support/dwarf_builder.h"
#include "support/elf_builder.h"
#include "support/line_program_builder.h"
#include "support/program_runner.h"
#include "support/standard_modules.h"

namespace kestrix::elf {
namespace {

using testing::DwarfBuilder;
using testing::ElfBuilder;
using testing::LineUnitBuilder;

constexpr std::uint16_t et_rel = 1;
constexpr std::uint32_t shf_compressed = 0x800;

const std::string unexpected = messages::unexpected_content;
const std::string no_debugging_information =
    "no debugging information (no .debug_info, no .debug_line): compile with -g and do not strip the module\n";
const std::string relocatable =
    "relocatable object (ELF type REL): its addresses are not final; convert the linked module\n";
const std::string wide = "64-bit ELF: only 32-bit modules are read; build the program for a 32-bit target\n";

std::string hex(std::size_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%zX", value);
    return text;
}

std::string standard_dwarf(const std::string& sign) {
    return "this module holds standard DWARF (" + sign + "): convert it with -g\n";
}

std::string split_dwarf(const std::string& dwo) {
    return "split DWARF: the symbols are in " + dwo +
           ", which is not read; link the module without -gsplit-dwarf for symbols\n";
}

std::string compressed(const std::string& found) {
    return "compressed debugging sections (" + found +
           "): link without -gz, or run objcopy --decompress-debug-sections on the module\n";
}

// A line program with rows at lines 3 and 5 (and the end of the sequence at
// line 5): two line records in either reading.
std::vector<std::uint8_t> two_line_rows() {
    LineUnitBuilder u;
    u.file("main.c").set_address(0x1000).advance_line(2).copy();
    u.fixed_advance_pc(4).advance_line(2).copy();
    u.fixed_advance_pc(4).end_sequence();
    return u.build();
}

// A DWARF 2 unit named "main.c" whose names are DW_FORM_string: one symbol
// in the reading without "-g", and no sign of standard DWARF, unless
// `extra_declaration` declares more.
DwarfBuilder named_unit(std::uint16_t version, const std::vector<testing::AttributeSpec>& extra_declaration = {}) {
    DwarfBuilder d;
    d.version = version;
    d.declare(1, DW_TAG_compile_unit, false, {{DW_AT_name, DW_FORM_string}});
    if (!extra_declaration.empty()) d.declare(2, DW_TAG_variable, false, extra_declaration);
    d.end_abbrevs();
    d.begin_unit();
    d.entry(1).string("main.c");
    d.end_unit();
    return d;
}

// A skeleton unit as GCC writes it for DWARF 4 -gsplit-dwarf: a unit entry
// without children that names its .dwo file with DW_AT_GNU_dwo_name.
DwarfBuilder gnu_skeleton() {
    DwarfBuilder d;
    d.version = 4;
    d.declare(1, DW_TAG_compile_unit, false,
              {{DW_AT_low_pc, DW_FORM_addr}, {DW_AT_GNU_dwo_name, DW_FORM_strp}, {DW_AT_comp_dir, DW_FORM_strp}});
    d.end_abbrevs();
    d.begin_unit();
    d.entry(1).addr(0x1000).strp("prog-main.dwo").strp("/work");
    d.end_unit();
    d.line.append(two_line_rows());
    return d;
}

// Skeleton units as Clang writes them for DWARF 5 -gsplit-dwarf, the name
// of the .dwo file an index into ".debug_str_offsets" that stands before
// the attribute giving the index's base.
DwarfBuilder dwarf5_skeletons(const std::vector<std::string>& dwo_names) {
    DwarfBuilder d;
    d.version = 5;
    d.unit_type = DW_UT_skeleton;
    d.declare(1, DW_TAG_skeleton_unit, false,
              {{DW_AT_dwo_name, DW_FORM_strx1}, {DW_AT_str_offsets_base, DW_FORM_sec_offset}});
    d.end_abbrevs();
    d.begin_str_offsets();
    for (std::size_t i = 0; i < dwo_names.size(); ++i) {
        const std::uint8_t index = d.add_str_offset(dwo_names[i]);
        d.dwo_id = 0x1234 + i;
        d.begin_unit();
        d.entry(1).strx1(index).data4(8);
        d.end_unit();
    }
    d.line.append(two_line_rows());
    return d;
}

// The module of gcc_dwarf4_module, its unit ended.
std::vector<std::uint8_t> gcc_module(bool little, std::uint16_t version) {
    DwarfBuilder d = testing::gcc_dwarf4_module(little, version);
    d.end_unit();
    return d.build_elf();
}

// The module of named_unit with ".debug_info" marked SHF_COMPRESSED.
std::vector<std::uint8_t> compressed_debug_info() {
    ElfBuilder b = named_unit(2).elf_parts();
    for (testing::ElfSectionSpec& section : b.sections)
        if (section.name == ".debug_info") section.sh_flags = shf_compressed;
    return b.build();
}

// The module of gcc_dwarf4_module, little-endian, as an object file.
std::vector<std::uint8_t> little_endian_object() {
    DwarfBuilder d = testing::gcc_dwarf4_module(true, 4);
    d.end_unit();
    ElfBuilder b = d.elf_parts();
    b.e_type = et_rel;
    return b.build();
}

// A line program of version 3 (DWARF 2's layout) with one row.
std::vector<std::uint8_t> one_row_of_version_3() {
    LineUnitBuilder u;
    u.version = 3;
    u.file("main.c").set_address(0x1000).advance_line(2).copy().fixed_advance_pc(4).end_sequence();
    return u.build();
}

// Two line units, the second claiming more bytes than the section holds
// after it; returns where the second begins in ".debug_line".
std::vector<std::uint8_t> line_units_second_cut_off(std::size_t& second_unit) {
    const std::vector<std::uint8_t> first = two_line_rows();
    LineUnitBuilder damaged;
    damaged.file("lib.c").set_address(0x2000).copy().end_sequence();
    damaged.total_length = 0x10000;
    second_unit = first.size();
    return testing::ByteWriter{}.append(first).append(damaged.build()).bytes;
}

std::vector<std::uint8_t> cut_to(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

using Sections = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// An ELF file with ".text" and `sections`.
std::vector<std::uint8_t> elf_of_sections(const Sections& sections, std::uint16_t e_type = 2,
                                          std::uint8_t file_class = 1) {
    ElfBuilder b;
    b.e_type = e_type;
    b.file_class = file_class;
    b.add_section(".text", {0x00, 0x09, 0x00, 0x0B});
    for (const auto& [name, contents] : sections) b.add_section(name, contents);
    return b.build();
}

struct NoticeCase {
    const char* name;
    std::vector<std::uint8_t> module;
    bool standard;          // "-g"
    int status;             // as the shell sees it
    std::string after_echo;  // every line after the echo
};

std::vector<NoticeCase> notice_cases() {
    const std::string two_lines = "complete symbols=0 lines=2\n";
    // The builder puts the section header table last: the whole file's size
    // is where the table ends.
    const std::vector<std::uint8_t> whole = named_unit(2).build_elf();
    const std::size_t cut = whole.size() - 10;
    std::size_t second_line_unit = 0;
    const std::vector<std::uint8_t> damaged_lines = line_units_second_cut_off(second_line_unit);
    // The builder lays the sections' contents out after the 52-byte ELF
    // header in the order added: ".text" (4 bytes), then ".debug_line".
    const std::size_t damage_at = 52 + 4 + second_line_unit;
    return {
        {"CompressedSection", compressed_debug_info(), false, 255,
         unexpected + compressed(".debug_info, SHF_COMPRESSED")},
        {"ZdebugSections", elf_of_sections({{".zdebug_abbrev", {1, 2, 3}}, {".zdebug_info", {4, 5, 6}}}), true, 255,
         unexpected + compressed(".zdebug_abbrev")},
        {"SkeletonOfDwarf4", gnu_skeleton().build_elf(), false, 0,
         two_lines + split_dwarf("prog-main.dwo") + standard_dwarf(".debug_info version 4")},
        {"SkeletonOfDwarf5", dwarf5_skeletons({"main.dwo"}).build_elf(), true, 0,
         two_lines + split_dwarf("main.dwo")},
        {"SeveralSkeletons", dwarf5_skeletons({"a.dwo", "b.dwo", "c.dwo"}).build_elf(), true, 0,
         two_lines +
             "split DWARF: the symbols are in .dwo files (a.dwo, 3 in all), which are not read; link the module "
             "without -gsplit-dwarf for symbols\n"},
        {"DwoFile", elf_of_sections({{".debug_info.dwo", {}}, {".debug_abbrev.dwo", {}}}, et_rel), false, 0,
         "complete symbols=0 lines=0\nthis is a split DWARF file (.dwo), which holds no addresses: convert the module "
         "linked without -gsplit-dwarf\n"},
        {"NoDebuggingInformation", elf_of_sections({{".comment", {'c', 0}}}), true, 0,
         "complete symbols=0 lines=0\n" + no_debugging_information},
        {"RelocatableObject", elf_of_sections({{".debug_line", two_line_rows()}}, et_rel), false, 0,
         two_lines + relocatable},
        {"RelocatableObjectWithG", elf_of_sections({{".debug_line", two_line_rows()}}, et_rel), true, 255,
         unexpected + relocatable},
        {"TwentyByteFile", cut_to(named_unit(2).build_elf(), 20), false, 255,
         unexpected + "truncated ELF file: 20 bytes, shorter than its 52-byte ELF header; convert the complete "
                      "module\n"},
        {"SectionHeadersCutOff", cut_to(whole, cut), true, 255,
         unexpected + "truncated ELF file: " + std::to_string(cut) + " bytes, but its section header table ends at " +
             "byte " + std::to_string(whole.size()) + "; convert the complete module\n"},
        {"SixtyFourBit", elf_of_sections({{".debug_line", two_line_rows()}}, 2, 2), false, 0,
         "complete symbols=0 lines=0\n" + wide},
        {"SixtyFourBitWithG", elf_of_sections({{".debug_line", two_line_rows()}}, 2, 2), true, 255,
         unexpected + wide},
        {"LittleEndian", gcc_module(true, 4), false, 0,
         "complete symbols=0 lines=0\n" + standard_dwarf("little-endian")},
        {"LittleEndianObject", little_endian_object(), false, 0,
         "complete symbols=0 lines=0\n" + relocatable + standard_dwarf("little-endian")},
        {"InfoVersion", named_unit(3).build_elf(), false, 0,
         "complete symbols=1 lines=0\n" + standard_dwarf(".debug_info version 3")},
        {"LineVersion", elf_of_sections({{".debug_line", one_row_of_version_3()}}), false, 0,
         "complete symbols=0 lines=1\n" + standard_dwarf(".debug_line version 3")},
        {"StringInAnotherSection", named_unit(2, {{DW_AT_name, DW_FORM_strp}}).build_elf(), false, 0,
         "complete symbols=1 lines=0\n" + standard_dwarf("DW_FORM_strp")},
        {"ReferenceWithinTheUnit",
         named_unit(2, {{DW_AT_name, DW_FORM_string}, {DW_AT_type, DW_FORM_ref4}}).build_elf(), false, 0,
         "complete symbols=1 lines=0\n" + standard_dwarf("DW_FORM_ref4")},
        {"DamagedLineSection", elf_of_sections({{".debug_line", damaged_lines}}), false, 0,
         two_lines + "reading of .debug_line stopped early at " + hex(damage_at) +
             " (past the end): the module may be damaged; the output holds what was read before\n"},
        // Without any of these, the console is as it always was.
        {"PlainDwarf2", named_unit(2, {{DW_AT_type, DW_FORM_ref_addr}}).build_elf(), false, 0,
         "complete symbols=1 lines=0\n"},
        {"StandardDwarfWithG", gcc_module(true, 5), true, 0, "complete symbols=5 lines=0\n"},
    };
}

TEST(ElfNoticeProgram, OneLineSaysWhyAndWhatToDo) {
    for (const NoticeCase& c : notice_cases()) {
        testing::ScratchDir dir;
        testing::write_file(dir.file("prog.abs"), testing::as_string(c.module));
        std::vector<std::string> args{"prog.abs"};
        if (c.standard) args.push_back("-g");
        const testing::ProgramResult r = testing::run_program(dir.path, args);
        const std::string echo = "usage: " + testing::program_echo() + (c.standard ? " prog.abs -g\n" : " prog.abs\n");
        EXPECT_EQ(r.console, testing::platform_text(std::string(messages::banner) + echo + c.after_echo)) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
    }
}

}  // namespace
}  // namespace kestrix::elf
