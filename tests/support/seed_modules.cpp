/*
 * Builds the fuzzers' starting inputs as Seed values of target, name and bytes. Each add_*_seeds
 * helper appends the seeds of one target, and seed_modules() calls them in the order sysrof, elf,
 * ieee695, command_line. The ELF seeds share the two-unit line section from line_section(). Their
 * DWARF comes from sample_dwarf_module() or entry_kinds_module(), and in standard_seed_modules()
 * from gcc_dwarf4_module(). The IEEE-695 seeds pair the sample module with block_kinds_module(),
 * which adds block and record kinds to the set.
 */
#include "support/seed_modules.h"

#include "elf/dwarf/dwarf_codes.h"
#include "support/standard_modules.h"
#include "support/byte_writer.h"
#include "support/dwarf_module.h"
#include "support/line_program_builder.h"
#include "support/sample_modules.h"

using namespace kestrix::elf;  // DWARF codes by their names

namespace kestrix::testing {

namespace {

void add_sysrof_seeds(std::vector<Seed>& seeds) {
    seeds.push_back({"sysrof", "sample", sample_sysrof_module().bytes});
    SysrofWriter narrow;
    narrow.header(0, 2, 2).sections({{1, 0x100}}).source_file("a.c").line_numbers({{0, 1, 1, 2, 1}});
    // Symbol class 2 makes the writer add the external name "_a". The second array dimension sets
    // flag 0x40 and has bound 0.
    narrow.symbol(0, "a", 0, 2, 1, 0, "_a").type(3, 2).array({{0, 3}, {0x40, 0}});
    seeds.push_back({"sysrof", "narrow", narrow.bytes});
}

// Two line units: the first with every standard opcode and the extended
// ones, the second with an opcode base of 13 (LEB128 file fields and three
// more standard opcodes).
ByteWriter line_section() {
    LineUnitBuilder first;
    first.include_directories = {"C:\\work"};
    first.file("main.c", 1).file("main.h", 1, 7, 120);
    first.set_address(0x1000).advance_line(9).copy();
    first.special(0x20).advance_pc(3).advance_line(-2).copy();
    first.fixed_advance_pc(4).const_add_pc().set_column(5).negate_stmt().set_basic_block().special(0x41);
    first.set_file(2).advance_line(20).copy();
    // define_file adds a third file after the header's two, and set_file(3) selects it before the
    // sequence ends.
    first.define_file("extra.c").set_file(3).special(0x60).end_sequence();

    LineUnitBuilder second;
    second.opcode_base = 13;
    // Twelve lengths for opcodes 1 to 12: opcode 10 is declared with two operands and 12 with one.
    // A reader following these lengths takes 0x81 0x01 (LEB128 129) and 5 after the raw 10 below,
    // and 0x7F after the 12.
    second.standard_opcode_lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1, 2, 0, 1};
    second.leb128_file_fields = true;
    second.file("util.c", 0, 300, 2000);
    second.set_address(0x1100).copy().raw({10, 0x81, 0x01, 0x05}).special(0x30).raw({12, 0x7F});
    // An extended opcode 0x80 with two operand bytes, then the end of the sequence.
    second.extended(0x80, {1, 2}).end_sequence();

    ByteWriter w;
    // The two units are concatenated into one section, the second starting right after the first.
    w.append(first.build()).append(second.build());
    return w;
}

// A unit of the shared declarations with one of nearly every kind of entry:
// a structure with bit-fields and a pointer to itself, a sized array of a
// typedef, volatile and const types, a label, a function whose frame base
// is a location list with a parameter and variables inside.
DwarfBuilder entry_kinds_module() {
    Module m;
    DwarfBuilder& d = m.d;
    const auto type_int = m.base("int", 4);
    const auto type_char = m.base("unsigned char", 1, 8);
    const auto type_double = m.base("long double", 8, 4);
    // Each entry's offset is taken before the entry is written, so later ref() calls can point at
    // it.
    const auto node = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_STRUCT).string("node").data1(12);
    d.entry(A_MEMBER).string("value").ref(type_int).block1(op_plus_uconst(0));
    d.entry(A_BITFIELD).string("flag").ref(type_char).data1(1).data1(3).data1(5).block1(op_plus_uconst(4));
    d.entry(A_MEMBER_AT).string("next").block1(op_plus_uconst(8));
    // The pointer type for next can only be written once the structure's children are closed. Its
    // reference is therefore reserved here and patched with the offset that pointer_to(node)
    // returns.
    const std::size_t next_type = d.ref_placeholder();
    d.null_entry();
    d.patch_ref(next_type, m.pointer_to(node));
    const auto name_t = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_TYPEDEF).string("byte_t").ref(type_char);
    const auto table = static_cast<std::uint32_t>(d.entry_offset());
    // Two subranges of 4 over the one-byte byte_t match the byte size 16 (4 × 4 × 1).
    d.entry(A_ARRAY_SIZED).ref(name_t).data1(16);
    d.entry(A_SUBRANGE).data1(4);
    d.entry(A_SUBRANGE).data1(4);
    d.null_entry();
    const auto volatile_int = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_VOLATILE).ref(type_int);
    const auto const_double = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_CONST).ref(type_double);

    m.variable("head", node, op_addr(0x8000));
    m.variable("table", table, op_addr(0x8010), 0);
    m.variable("tick", volatile_int, op_reg(3), 0);
    d.entry(A_LABEL).flag(1).string("_start").addr(0x1000);
    d.entry(A_LABEL_LATE).string("_hidden").flag(0).addr(0x1004);
    d.entry(A_VAR_NONAME).flag(1).block1(op_addr(0x8020));

    // step's frame base, data4(0), refers to the list at offset 0. scale_list records the offset
    // where the second list begins, for scale.
    d.loc_entry(0x00, 0x04, op_breg(15, 0)).loc_entry(0x04, 0x40, op_breg(14, 8)).loc_end();
    const auto scale_list = static_cast<std::uint32_t>(d.loc_offset());
    d.loc_entry(0x10, 0x20, op_reg(2)).loc_entry(0x20, 0x30, {0x93, 0x04}).loc_end();
    d.entry(A_FUNC_LIST).data1(1).string("step").flag(1).addr(0x1100).addr(0x1140).data4(0);
    d.entry(A_PARAM).string("ratio").ref(const_double).block1(op_fbreg(-8));
    d.entry(A_VAR_LIST).string("scale").ref(type_int).data4(scale_list);
    // Closes step's children; the two null entries after main close its children and then the
    // unit's.
    d.null_entry();
    d.entry(A_FUNC).data1(1).string("main").flag(0).addr(0x1200).addr(0x1280).block1(op_breg(15, 4));
    d.entry(A_PARAM).string("argc").ref(type_int).block1(op_fbreg(4));
    d.null_entry();
    d.null_entry();
    d.end_unit();
    return d;
}

// Turns the builders' byte vectors into the string a Seed holds; SysrofWriter already holds a
// string.
std::string as_seed(const std::vector<std::uint8_t>& bytes) { return as_string(bytes); }

void add_elf_seeds(std::vector<Seed>& seeds) {
    DwarfBuilder sample = sample_dwarf_module();
    sample.line = line_section();
    seeds.push_back({"elf", "two_units", as_seed(sample.build_elf())});
    DwarfBuilder kinds = entry_kinds_module();
    kinds.line = line_section();
    // The same module is written twice, differing only in the argument to build_elf.
    seeds.push_back({"elf", "entry_kinds_h8", as_seed(kinds.build_elf(46))});
    seeds.push_back({"elf", "entry_kinds_h8s", as_seed(kinds.build_elf(0))});
}

// Type, module, assembler, line and skipped blocks in one module, with
// every kind of type record and variable record.
Ieee695Writer block_kinds_module() {
    Ieee695Writer m;
    m.module_header("M16C", "kinds").debug_part();
    m.bb1("kinds.c");
    m.nn(0x101, "colour").ty_enum(0x101, {{"red", 0}, {"green", 1}, {"blue", 7}});
    m.nn(0x102, "word").ty_union(0x102, 4, {{"whole", 18, 0}, {"half", 16, 0}});
    m.ty_pointer24(0x103, 0x102).ty_typedef(0x104, 0x103);
    // Type 0x105 refers to 0x106, and 0x107 to 0x108, each defined after it, so forward type
    // references are covered.
    m.nn(0x105, "list").ty_struct(0x105, 6, {{"item", 0x101, 0}, {"rest", 0x106, 2}});
    m.ty_pointer16(0x106, 0x105).ty_array(0x107, 0x108, 2).ty_array(0x108, 16, 3);
    m.ty_void(0x109).ty_function(0x10A, 0x109, 2, {16, 0x104});
    m.be();
    m.bb3("kinds");
    m.global_variable(0x201, "grid", 0x107, 0x500).static_variable(0x202, "head", 0x105, 0x520);
    m.extern_function(0x203, "puts", 0x10A).extern_variable(0x204, "errno", 16);
    m.bb4("walk", 0x10A, 0x2000).auto_variable(0x205, "w", 0x104, -6).register_variable(0x206, "c", 0x101, 2);
    // walk holds an unnamed block ended at 0x201F; be(0x20FF) then ends walk, and the plain be()
    // ends the module block.
    m.static_variable(0x207, "calls", 18, 0x530).bb6("", 0, 0x2010).label(0x208, "again", 15, 0, 0x2012).be(0x201F);
    m.be(0x20FF);
    m.be();
    // An assembler block with one section block ended by be(0), then a label and the block's own
    // end.
    m.bb10("crt0", "AS30 V.1").bb11(1, 0x10, 0xF0000, 0x20).be(0).label(0x209, "_start", 15, 1, 0xF0000).be();
    m.bb78("lib", {2023, 1, 2, 3, 4, 5}).nn(1, "x").line(1, 4).address(1, 0x10).be();
    m.bb79("sym").nn(3, "m").address(3, 0x30).be();
    m.bb5("kinds.c").line_name(1).line(1, 3, 2).address(1, 0x2000).line(1, 7).address(1, 0x2008);
    m.line(1, 5).address(1, 0x2004).be();
    m.module_end();
    return m;
}

void add_ieee695_seeds(std::vector<Seed>& seeds) {
    seeds.push_back({"ieee695", "sample", as_seed(sample_ieee695_module().bytes)});
    seeds.push_back({"ieee695", "block_kinds", as_seed(block_kinds_module().bytes)});
}

void add_command_line_seeds(std::vector<Seed>& seeds) {
    using namespace std::string_literals;
    // These seeds are arguments separated by NUL bytes. The s suffix makes std::string literals,
    // so the embedded NULs are kept instead of ending the text.
    seeds.push_back({"command_line", "plain", "prog.abs"s});
    seeds.push_back({"command_line", "switches", "-o\0out.txt\0-D\0..\\obj\\prog"s});
    seeds.push_back({"command_line", "dotted_dir", "obj.old\\prog\0-O"s});
}

}  // namespace

std::vector<Seed> seed_modules() {
    std::vector<Seed> seeds;
    add_sysrof_seeds(seeds);
    add_elf_seeds(seeds);
    add_ieee695_seeds(seeds);
    add_command_line_seeds(seeds);
    return seeds;
}

std::vector<Seed> standard_seed_modules() {
    std::vector<Seed> seeds;
    // gcc_dwarf4_module leaves its unit open, so end_unit() runs before build_elf. Only the
    // big-endian seed gets the line section.
    DwarfBuilder big = gcc_dwarf4_module(false);
    big.end_unit();
    big.line = line_section();
    seeds.push_back({"elf", "g_dwarf4_big_endian", as_seed(big.build_elf(40))});
    DwarfBuilder little = gcc_dwarf4_module(true, 5);
    little.end_unit();
    seeds.push_back({"elf", "g_dwarf5_little_endian", as_seed(little.build_elf(40))});
    return seeds;
}

}  // namespace kestrix::testing
