// End-to-end runs of the program on ELF inputs, compared byte for byte with
// the golden files under tests/golden/elf_*. The inputs carry no
// ".debug_info" or ".debug_loc", so the symbol file holds the header line
// and, with -d, the ELF header and section trace.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/byte_writer.h"
#include "support/elf_builder.h"
#include "support/line_program_builder.h"
#include "support/program_runner.h"

namespace kestrix::elf {
namespace {

using testing::ByteWriter;
using testing::ElfBuilder;
using testing::LineUnitBuilder;

const std::vector<std::string> output_files{"prog.LIN", "prog.SYM"};

void run_case(const std::string& golden_case, const std::vector<std::uint8_t>& elf, bool tracing,
              bool standard_dwarf = false) {
    testing::ScratchDir dir;
    testing::write_file(dir.file("prog.abs"), testing::as_string(elf));
    std::vector<std::string> args{"prog.abs"};
    if (tracing) args.push_back("-d");
    if (standard_dwarf) args.push_back("-g");
    testing::ProgramResult result = testing::run_program(dir.path, args);
    testing::expect_golden(golden_case, dir.path, result, output_files);
}

std::vector<std::uint8_t> elf_with_lines(const std::vector<LineUnitBuilder>& units) {
    ByteWriter section;
    for (const LineUnitBuilder& u : units) section.append(u.build());
    ElfBuilder b;
    b.add_section(".text", {0x00, 0x09, 0x00, 0x0B}).sh_addr = 0x1000;
    b.add_section(".debug_line", section.bytes);
    return b.build();
}

// "-g -d": a DWARF 3 unit as GCC writes it and a DWARF 5 unit in the
// layout Clang writes (its entry formats here with forms of DWARF 2, whose
// trace names do not depend on the form tables of DWARF 5).
TEST(ElfGolden, StandardLineProgramsTraced) {
    LineUnitBuilder gcc;
    gcc.version = 3;
    gcc.line_base = -5;
    gcc.line_range = 14;
    gcc.opcode_base = 13;
    gcc.standard_opcode_lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
    gcc.leb128_file_fields = true;
    gcc.include_directories = {"include"};
    gcc.file("main.c").file("main.h", 1);
    gcc.set_address(0x1000).advance_line(9).copy();           // main.c 10, before any set_file
    gcc.special(13 + 14 + 6).set_discriminator(1);            // main.c 11 at 0x1002
    gcc.set_file(2).special(13 + 2 * 14 + 9).const_add_pc();  // main.h 15 at 0x1006, then 34 bytes on
    gcc.advance_pc(2).end_sequence();                         // the end row: main.h 15 at 0x102C

    LineUnitBuilder clang = gcc;
    clang.version = 5;
    clang.minimum_instruction_length = 1;
    clang.program = {};
    clang.directory_format = {{0x1, 0x08}};  // DW_LNCT_path as DW_FORM_string
    clang.directory_count = 1;
    clang.directory_entries.cstring("/w");
    clang.file_format = {{0x1, 0x08}, {0x2, 0x0b}, {0x4, 0x0f}};  // path, directory_index (data1), size (udata)
    clang.file_count = 2;
    clang.file_entries.cstring("lib.c").u8(0).uleb(1000).cstring("lib.h").u8(0).uleb(200);
    clang.set_address(0x2000).advance_line(4).copy().raw({10});    // file 1 (lib.h) line 5, set_prologue_end
    clang.set_file(0).fixed_advance_pc(6).advance_line(2).copy();  // file 0 (lib.c) line 7 at 0x2006
    clang.end_sequence();

    ElfBuilder b;
    b.add_section(".text", {0x00, 0x09, 0x00, 0x0B}).sh_addr = 0x1000;
    b.add_section(".debug_line", ByteWriter{}.append(gcc.build()).append(clang.build()).bytes);
    run_case("elf_standard_lines_trace", b.build(), true, true);
}

TEST(ElfGolden, SixtyFourBitFileIsTracedAndNotRead) {
    LineUnitBuilder u;
    u.file("main.c").copy().end_sequence();
    ElfBuilder b;
    b.file_class = 2;  // ELFCLASS64
    b.add_section(".debug_line", u.build());
    run_case("elf_64_bit", b.build(), true);
}

TEST(ElfGolden, NoDebugLineSection) {
    ElfBuilder b;
    b.add_section(".text", {0x00, 0x09});
    b.add_section(".comment", {'c', 'c', 0});
    run_case("elf_no_debug_line", b.build(), false);
}

TEST(ElfGolden, RowsComeOutInAscendingLineOrder) {
    LineUnitBuilder u;
    u.file("main.c").set_address(0x100).advance_line(11).copy();  // line 12 at 0x100
    u.fixed_advance_pc(4).advance_line(-2).copy();                  // line 10 at 0x104
    u.fixed_advance_pc(4).advance_line(2).copy();                   // line 12 at 0x108
    u.end_sequence();
    run_case("elf_rows_ascending", elf_with_lines({u}), false);
}

TEST(ElfGolden, SeveralFilesAndSequences) {
    LineUnitBuilder first;
    first.file("main.c").file("main.h");
    first.set_file(1).set_address(0x2000).advance_line(4).copy();  // main.c 5
    first.special(10 + 5);                                          // main.c 5 at 0x2002
    first.set_file(2).advance_line(20).copy();                      // main.h 25 at 0x2002
    first.end_sequence();
    first.set_address(0x3000).advance_line(99).copy();              // second sequence: main.h 100
    first.end_sequence();
    LineUnitBuilder second;
    second.file("lib.c");
    second.set_address(0x4000).advance_line(1).copy().special(10 + 9).end_sequence();  // 2, then 2 at 0x4004
    run_case("elf_files_and_sequences", elf_with_lines({first, second}), false);
}

TEST(ElfGolden, SetFileBeforeAnyFileLine) {
    LineUnitBuilder u;
    u.file("a.c").file("b.c");
    u.set_address(0x500).advance_line(7).copy();  // line 8, collected before any file line
    u.set_file(2).advance_line(-5).copy();        // line 3 under b.c
    u.end_sequence();
    run_case("elf_set_file_first", elf_with_lines({u}), false);
}

TEST(ElfGolden, LinesZeroAndTenThousandGiveNoRecord) {
    LineUnitBuilder u;
    u.file("big.c").set_address(0x600);
    u.advance_line(-1).copy();        // line 0
    u.advance_line(1).copy();         // line 1
    u.advance_line(9998).copy();      // line 9999
    u.advance_line(1).copy();         // line 10000
    u.advance_line(-10002).copy();    // line -2
    u.end_sequence();
    run_case("elf_line_bounds", elf_with_lines({u}), false);
}

TEST(ElfGolden, EmptyProgramWritesItsFirstFile) {
    LineUnitBuilder empty;
    empty.file("first.c").file("second.c");
    LineUnitBuilder next;
    next.file("next.c").copy().end_sequence();
    run_case("elf_empty_program", elf_with_lines({empty, next}), false);
}

TEST(ElfGolden, UnknownExtendedOpcodeIsTracedAndPassedOver) {
    LineUnitBuilder u;
    u.file("x.c").extended(0x80, {0x01, 0xFF}).copy().end_sequence();
    run_case("elf_unknown_extended", elf_with_lines({u}), true);
}

TEST(ElfGolden, FullTrace) {
    LineUnitBuilder u;
    u.include_directories = {"inc"};
    u.file("main.c").file("util.h", 1, 2, 3);
    u.set_address(0x1000);
    u.set_file(1);
    u.advance_line(9).copy();           // line 10 at 0x1000
    u.advance_pc(3);                    // 0x1006
    u.special(0x12);                    // line 9 at 0x100A
    u.set_column(5).negate_stmt().set_basic_block();
    u.const_add_pc();                   // 0x1084
    u.fixed_advance_pc(0x10);           // 0x1094
    u.advance_line(-3).copy();          // line 6 at 0x1094
    u.define_file("gen.c");
    u.set_file(2);                      // writes out main.c's rows
    u.special(0x1F);                    // line 6 at 0x109E
    u.extended(0x80, {0xAA});
    u.end_sequence();                   // writes out util.h's row
    u.set_file(3).advance_line(19).copy().end_sequence();  // gen.c line 20
    LineUnitBuilder empty;
    empty.file("empty.c");
    run_case("elf_trace_full", elf_with_lines({u, empty}), true);
}

// The line file is created first: it stays with its header line when the
// symbol file cannot be created, and the conversion fails.
TEST(ElfGolden, SymbolFileThatCannotBeCreatedFailsTheConversion) {
    LineUnitBuilder u;
    u.file("main.c").copy().end_sequence();
    testing::ScratchDir dir;
    testing::write_file(dir.file("prog.abs"), testing::as_string(elf_with_lines({u})));
    std::filesystem::create_directory(dir.file("prog.SYM"));
    testing::ProgramResult result = testing::run_program(dir.path, {"prog.abs"});
    testing::expect_golden("elf_symbol_file_not_created", dir.path, result, {"prog.LIN"});
}

}  // namespace
}  // namespace kestrix::elf
