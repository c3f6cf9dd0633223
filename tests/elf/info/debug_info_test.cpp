// The walk over ".debug_info": symbols built from small DWARF modules and
// checked field by field in the struct records they write.
#include "elf/info/debug_info.h"

#include <gtest/gtest.h>

#include "elf/dwarf/dwarf_codes.h"
#include "elf/container/elf_sections.h"
#include "support/dwarf_module.h"
#include "support/elf_builder.h"
#include "support/member_walk_modules.h"

namespace kestrix::elf {
namespace {

using namespace testing;  // the module builders

// A Module with nothing added still yields its compile unit, so exactly one record comes out, and
// the unit itself counts as one symbol. Its fstart and fend carry the unit range 0x1000 to 0x2000,
// which later tests expect static symbols to inherit.
TEST(DebugInfoWalk, UnitIsNamedByItsFileWithTheUnitRange) {
    Module m;
    Converted c = convert(m.d);
    ASSERT_EQ(c.records.size(), 1u);
    // Each record is dumped as ": index[n]", then one "+ field[value]" line per field in a fixed
    // order, and it ends with "=". The whole text is compared, so the field order and the trailing
    // space in "SIMPLE " both count.
    EXPECT_EQ(c.text(),
              ": index[0]\n+ nest[0]\n+ name[main.c]\n+ location[0x0]\n+ typen[void]\n+ ident[UNIT]\n"
              "+ kind[SIMPLE ]\n+ fstart[0x1000]\n+ fend[0x2000]\n+ one_byte[0]\n+ total_byte[0]\n=\n");
    EXPECT_EQ(c.run->run.symbol_count, 1u);
}

// A drive letter or backslash path keeps only what follows its last ':' or '\\'. "dir/sub/file.c"
// shows that a forward slash does not split, and "\\top.c" shows that a backslash in the first
// position leaves the name whole.
TEST(DebugInfoWalk, UnitNamesSplitAtTheLastColonOrBackslashOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\src\\main.c", "main.c"}, {"D:prog.c", "prog.c"}, {"dir/sub/file.c", "dir/sub/file.c"},
        {"\\top.c", "\\top.c"},        {"plain.c", "plain.c"},
    };
    for (const auto& [unit, expected] : cases) {
        // Each case gets a module of its own that holds just the common declarations and one unit
        // entry: the name under test and two zero addresses. There are no symbols, so the unit is
        // the only record.
        DwarfBuilder d;
        declare_common(d);
        d.begin_unit();
        d.entry(A_UNIT).string(unit).addr(0).addr(0);
        Converted c = convert(d);
        // Streaming the unit name tells a failing iteration apart from the others.
        ASSERT_EQ(c.records.size(), 1u) << unit;
        EXPECT_EQ(c.records[0].at("name"), expected);
    }
}

// A pointer's byte counts come from the address size, not from its target. Here that is 4 for both
// one_byte and total_byte, while typen still names the pointee, int.
TEST(DebugInfoWalk, PointerToIntTakesTheAddressSize) {
    Module m;
    const auto type_int = m.base("int", 4);
    const auto pointer = m.pointer_to(type_int);
    m.variable("p", pointer, op_addr(0x8000));
    Converted c = convert(m.d);
    const StructRecord* p = find(c, "p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->at("kind"), "POINTER ");
    EXPECT_EQ(p->at("typen"), "int");
    EXPECT_EQ(p->at("ident"), "VARIABLE");
    EXPECT_EQ(p->at("location"), "0x8000");
    EXPECT_EQ(p->at("one_byte"), "4");
    EXPECT_EQ(p->at("total_byte"), "4");
}

// begin_unit(0, 2) makes a unit whose addresses are two bytes wide. So DW_OP_addr (0x03) reads
// just 0x12 0x34, most significant byte first, and gives location 0x1234. The pointer's sizes fall
// to 2, and the unit's high address 0x200 is read in two bytes as well.
TEST(DebugInfoWalk, PointerSizeFollowsTheAddressSizeOfTheModule) {
    DwarfBuilder d;
    declare_common(d);
    d.begin_unit(0, 2);
    d.entry(A_UNIT).string("h8.c").addr(0x100, 2).addr(0x200, 2);
    const auto type_int = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_BASE).string("int").data1(2).data1(5);
    const auto pointer = static_cast<std::uint32_t>(d.entry_offset());
    d.entry(A_POINTER).data1(2).ref(type_int);
    d.entry(A_VAR).string("p").flag(1).ref(pointer).block1({0x03, 0x12, 0x34});
    Converted c = convert(d, false, 46);
    const StructRecord* p = find(c, "p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->at("location"), "0x1234");
    EXPECT_EQ(p->at("one_byte"), "2");
    EXPECT_EQ(p->at("total_byte"), "2");
    EXPECT_EQ(find(c, "h8.c")->at("fend"), "0x200");
}

// "ele" holds the number of dimensions, then six element counts with zeros in the unused slots. A
// subrange value of 3 is taken as a count of 3, not as an upper bound. The total is 3 * 4 elements
// * 4 bytes = 48.
TEST(DebugInfoWalk, TwoDimensionalIntArray) {
    Module m;
    const auto type_int = m.base("int", 4);
    const auto array = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_ARRAY).ref(type_int);
    m.d.entry(A_SUBRANGE).data1(3);
    m.d.entry(A_SUBRANGE).data1(4);
    m.d.null_entry();
    m.variable("grid", array, op_addr(0x8100));
    Converted c = convert(m.d);
    const StructRecord* grid = find(c, "grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->at("kind"), "ARRAY ");
    EXPECT_EQ(grid->at("ele"), "2 3 4 0 0 0 0");
    EXPECT_EQ(grid->at("typen"), "int");
    EXPECT_EQ(grid->at("one_byte"), "4");
    EXPECT_EQ(grid->at("total_byte"), "48");
}

// The kind lists the array first and then what it holds. Each of the 5 elements is a 4-byte
// pointer, so total_byte is 5 * 4 = 20, while one_byte stays the element size.
TEST(DebugInfoWalk, ArrayOfPointersCountsTheAddressSize) {
    Module m;
    const auto type_char = m.base("char", 1);
    const auto pointer = m.pointer_to(type_char);
    const auto array = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_ARRAY).ref(pointer);
    m.d.entry(A_SUBRANGE).data1(5);
    m.d.null_entry();
    m.variable("names", array, op_addr(0x8200));
    Converted c = convert(m.d);
    const StructRecord* names = find(c, "names");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->at("kind"), "ARRAY POINTER ");
    EXPECT_EQ(names->at("ele"), "1 5 0 0 0 0 0");
    EXPECT_EQ(names->at("one_byte"), "4");
    EXPECT_EQ(names->at("total_byte"), "20");
}

// Six dimensions fill the six count slots. With eight dimensions of 2, the count stays 6 and the
// last slot holds 2 * 2 * 2 = 8 for dimensions six to eight. The total is 2^6 = 64 bytes in one
// case and 2^8 = 256 in the other.
TEST(DebugInfoWalk, SixDimensionsCountAndFurtherOnesFoldIntoTheSixth) {
    for (int dims : {6, 8}) {
        Module m;
        const auto type_char = m.base("char", 1);
        const auto array = static_cast<std::uint32_t>(m.d.entry_offset());
        m.d.entry(A_ARRAY).ref(type_char);
        for (int i = 0; i < dims; ++i) m.d.entry(A_SUBRANGE).data1(2);
        m.d.null_entry();
        m.variable("cube", array, op_addr(0x8300));
        Converted c = convert(m.d);
        const StructRecord* cube = find(c, "cube");
        ASSERT_NE(cube, nullptr);
        EXPECT_EQ(cube->at("ele"), dims == 6 ? "6 2 2 2 2 2 2" : "6 2 2 2 2 2 8");
        EXPECT_EQ(cube->at("total_byte"), dims == 6 ? "64" : "256");
    }
}

// The type name printed depends on both the name and the byte size. "double" and "long double" of
// 4 bytes print as "float" and of 8 bytes as "double", and only the 10-byte long double prints
// "Ldouble". "doubled" keeps its own name, so the match is on the whole name, not on a prefix.
TEST(DebugInfoWalk, FloatingPointNamesFollowTheirSize) {
    const struct {
        const char* name;
        std::uint8_t size;
        const char* expected;
    } cases[] = {
        {"double", 4, "float"},       {"double", 8, "double"},       {"long double", 4, "float"},
        {"long double", 8, "double"}, {"long double", 10, "Ldouble"}, {"doubled", 4, "doubled"},
    };
    for (const auto& t : cases) {
        Module m;
        const auto type = m.base(t.name, t.size, 4);
        m.variable("x", type, op_addr(0x8000));
        Converted c = convert(m.d);
        ASSERT_NE(find(c, "x"), nullptr);
        EXPECT_EQ(find(c, "x")->at("typen"), t.expected) << t.name << " " << int{t.size};
    }
}

// Multi-word C type names are shortened in the record: "unsigned char" becomes "Uchar", just as
// "unsigned int" becomes "Uint" in the bit-field test below.
TEST(DebugInfoWalk, LongTypeNamesAreShortenedInTheDump) {
    Module m;
    const auto type = m.base("unsigned char", 1, 8);
    m.variable("u", type, op_addr(0x8000));
    Converted c = convert(m.d);
    EXPECT_EQ(find(c, "u")->at("typen"), "Uchar");
}

// struct pair { int first; char second; } placed at 0x9000.
TEST(DebugInfoWalk, StructureMembersFollowTheirSymbolWithItsRange) {
    // Records come out in entry order: the unit, f, pr, and then pr's members directly after it.
    // The index counts from 0 again at pr and climbs through its members (0, 1, 2). The trailing 0
    // passed to variable makes pr a static, as its LOCAL_S ident shows.
    Module m;
    const auto type_int = m.base("int", 4);
    const auto type_char = m.base("char", 1);
    const auto pair = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_STRUCT).string("pair").data1(8);
    m.d.entry(A_MEMBER).string("first").ref(type_int).block1(op_plus_uconst(0));
    m.d.entry(A_MEMBER).string("second").ref(type_char).block1(op_plus_uconst(4));
    m.d.null_entry();
    m.d.entry(A_FUNC).data1(1).string("f").flag(1).addr(0x1100).addr(0x1180).block1(op_breg(15, 0));
    m.variable("pr", pair, op_addr(0x9000), 0);
    m.d.null_entry();
    Converted c = convert(m.d);
    ASSERT_EQ(c.records.size(), 5u);  // unit, f, pr, first, second
    // pr is a static inside f, so it takes f's range 0x1100 to 0x1180 rather than the unit's. A
    // structure symbol names no base type, so its typen is void, and struct_len comes from the
    // structure's byte size of 8.
    const StructRecord& pr = c.records[2];
    EXPECT_EQ(pr.index, 0);
    EXPECT_EQ(pr.at("name"), "pr");
    EXPECT_EQ(pr.at("kind"), "STRUCT ");
    EXPECT_EQ(pr.at("struct_len"), "8");
    EXPECT_EQ(pr.at("typen"), "void");
    EXPECT_EQ(pr.at("ident"), "LOCAL_S");
    EXPECT_EQ(pr.at("fstart"), "0x1100");
    EXPECT_EQ(pr.at("fend"), "0x1180");
    // Members take their parent symbol's range and sit one level deeper (nest 1). Their location
    // is the offset from DW_OP_plus_uconst, not an absolute address: 0x0 for first and 0x4 for
    // second.
    const StructRecord& first = c.records[3];
    EXPECT_EQ(first.index, 1);
    EXPECT_EQ(first.at("name"), "first");
    EXPECT_EQ(first.at("nest"), "1");
    EXPECT_EQ(first.at("ident"), "MEMBER");
    EXPECT_EQ(first.at("location"), "0x0");
    EXPECT_EQ(first.at("typen"), "int");
    EXPECT_EQ(first.at("fstart"), "0x1100");
    EXPECT_EQ(first.at("fend"), "0x1180");
    EXPECT_EQ(first.at("total_byte"), "4");
    const StructRecord& second = c.records[4];
    EXPECT_EQ(second.index, 2);
    EXPECT_EQ(second.at("nest"), "1");
    EXPECT_EQ(second.at("location"), "0x4");
    EXPECT_EQ(second.at("typen"), "char");
    EXPECT_EQ(second.at("fend"), "0x1180");
}

// A structure type alone produces no record. Members are written only while a symbol that uses the
// type is being walked.
TEST(DebugInfoWalk, AStructureTypeThatNoSymbolUsesWritesNothing) {
    Module m;
    const auto type_int = m.base("int", 4);
    m.d.entry(A_STRUCT).string("unused").data1(4);
    m.d.entry(A_MEMBER).string("x").ref(type_int).block1(op_plus_uconst(0));
    m.d.null_entry();
    Converted c = convert(m.d);
    ASSERT_EQ(c.records.size(), 1u);
    EXPECT_EQ(c.records[0].at("ident"), "UNIT");
}

// struct node { int val; struct node *next; } lst;
TEST(DebugInfoWalk, SelfReferencingStructureListsEachMemberOnce) {
    // The structure is written before the pointer to it exists, so next's type reference must be
    // filled in afterwards.
    Module m;
    const auto type_int = m.base("int", 4);
    const auto node = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_STRUCT).string("node").data1(8);
    m.d.entry(A_MEMBER).string("val").ref(type_int).block1(op_plus_uconst(0));
    m.d.entry(A_MEMBER).string("next");
    // ref_placeholder reserves the reference bytes inside next's entry. At 674 patch_ref fills
    // them with the offset at which pointer_to is about to write, which is the entry right after
    // the structure's closing null entry.
    const std::size_t next_type = m.d.ref_placeholder();
    m.d.block1(op_plus_uconst(4));
    m.d.null_entry();
    m.d.patch_ref(next_type, m.d.entry_offset());
    m.pointer_to(node);
    m.variable("lst", node, op_addr(0x9100));
    Converted c = convert(m.d);
    // Four records: the unit, lst, val and next. Through its pointer, next leads back to node,
    // which is already being walked, so it keeps node's kind and its length of 8 but gets no
    // members of its own. Its total_byte is the 4-byte pointer, not the structure.
    ASSERT_EQ(c.records.size(), 4u);
    EXPECT_EQ(c.records[1].at("name"), "lst");
    EXPECT_EQ(c.records[1].at("kind"), "STRUCT ");
    EXPECT_EQ(c.records[2].at("name"), "val");
    EXPECT_EQ(c.records[3].at("name"), "next");
    EXPECT_EQ(c.records[3].at("nest"), "1");
    EXPECT_EQ(c.records[3].at("kind"), "POINTER STRUCT ");
    EXPECT_EQ(c.records[3].at("struct_len"), "8");
    EXPECT_EQ(c.records[3].at("total_byte"), "4");
}

// The bit-field entry gives byte size 4, bit size 3 and bit offset 29. The record prints the
// offset in hex (29 = 0x1D) and the size as 0x3, and it leaves out one_byte and total_byte
// entirely instead of writing them as zero.
TEST(DebugInfoWalk, BitFieldMemberHasBitsAndNoSizes) {
    Module m;
    const auto type_uint = m.base("unsigned int", 4, 7);
    const auto flags = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_STRUCT).string("flags").data1(4);
    m.d.entry(A_BITFIELD).string("ready").ref(type_uint).data1(4).data1(3).data1(29).block1(op_plus_uconst(0));
    m.d.null_entry();
    m.variable("status", flags, op_addr(0x9200));
    Converted c = convert(m.d);
    const StructRecord* ready = find(c, "ready");
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->at("kind"), "BIT ");
    EXPECT_EQ(ready->at("bit_off"), "0x1D");
    EXPECT_EQ(ready->at("bit_size"), "0x3");
    EXPECT_EQ(ready->at("typen"), "Uint");
    EXPECT_FALSE(ready->has("one_byte"));
    EXPECT_FALSE(ready->has("total_byte"));
}

// A label is taken only when its external flag comes before its name in the entry's attribute
// order. _local has a zero flag, and _late has its flag after the name, so both are dropped.
// symbol_count 2 is the unit plus _start.
TEST(DebugInfoWalk, LabelNeedsExternalBeforeItsName) {
    Module m;
    m.d.entry(A_LABEL).flag(1).string("_start").addr(0x1000);
    m.d.entry(A_LABEL).flag(0).string("_local").addr(0x1010);
    m.d.entry(A_LABEL_LATE).string("_late").flag(1).addr(0x1020);
    Converted c = convert(m.d);
    ASSERT_NE(find(c, "_start"), nullptr);
    EXPECT_EQ(find(c, "_start")->at("ident"), "LABEL");
    EXPECT_EQ(find(c, "_start")->at("location"), "0x1000");
    EXPECT_EQ(find(c, "_start")->at("kind"), "SIMPLE ");
    EXPECT_EQ(find(c, "_local"), nullptr);
    EXPECT_EQ(find(c, "_late"), nullptr);
    EXPECT_EQ(c.run->run.symbol_count, 2u);
}

// An external function becomes PROGRAM, with its low address as location and fstart and fend left
// at 0. A static function becomes S_PROGRAM and takes the unit range instead of its own.
TEST(DebugInfoWalk, ExternalFunctionsAreProgramsAndStaticOnesCarryTheUnitRange) {
    Module m;
    m.d.entry(A_FUNC).data1(1).string("main").flag(1).addr(0x1100).addr(0x1200).block1(op_breg(15, 0));
    m.d.null_entry();
    m.d.entry(A_FUNC).data1(1).string("helper").flag(0).addr(0x1200).addr(0x1280).block1(op_breg(15, 0));
    m.d.null_entry();
    Converted c = convert(m.d);
    const StructRecord* main_fn = find(c, "main");
    ASSERT_NE(main_fn, nullptr);
    EXPECT_EQ(main_fn->at("ident"), "PROGRAM");
    EXPECT_EQ(main_fn->at("location"), "0x1100");
    EXPECT_EQ(main_fn->at("fstart"), "0x0");
    EXPECT_EQ(main_fn->at("fend"), "0x0");
    const StructRecord* helper = find(c, "helper");
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->at("ident"), "S_PROGRAM");
    EXPECT_EQ(helper->at("fstart"), "0x1000");
    EXPECT_EQ(helper->at("fend"), "0x2000");
}

// A variable without a name writes no record, yet its external flag and its address 0x7000 stay
// set and carry into the next symbol. That is why symbol_count is the unit plus later only, and
// later shows location 0x7000.
TEST(DebugInfoWalk, UnnamedVariableLeavesItsFieldsForTheNextSymbol) {
    Module m;
    const auto type_int = m.base("int", 4);
    m.d.entry(A_VAR_NONAME).flag(1).block1(op_addr(0x7000));
    m.d.entry(A_PARAM).string("later").ref(type_int).block1({});  // sets neither external nor the address
    Converted c = convert(m.d);
    const StructRecord* later = find(c, "later");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->at("ident"), "NON");  // its own empty location
    EXPECT_EQ(later->at("location"), "0x7000");  // the unnamed variable's address stays
    EXPECT_EQ(c.run->run.symbol_count, 2u);
}

// Here the order is reversed: the unnamed entry leaves external set, and the named parameter
// brings the address.
TEST(DebugInfoWalk, UnnamedVariableExternalFlagShowsInTheNextSymbol) {
    Module m;
    const auto type_int = m.base("int", 4);
    m.d.entry(A_VAR_NONAME).flag(1).block1({});
    m.d.entry(A_PARAM).string("g").ref(type_int).block1(op_addr(0x7100));
    Converted c = convert(m.d);
    // external was left at 1, so the fixed address makes a VARIABLE.
    EXPECT_EQ(find(c, "g")->at("ident"), "VARIABLE");
}

// The function range a static takes is the most recent one seen. Before any function that is the
// unit range, inside f it is f's range, and after f's null entry it is still f's.
TEST(DebugInfoWalk, StaticVariablesTakeTheFunctionRangeOrTheUnitRange) {
    Module m;
    const auto type_int = m.base("int", 4);
    m.variable("before", type_int, op_addr(0x8000), 0);
    m.d.entry(A_FUNC).data1(1).string("f").flag(1).addr(0x1100).addr(0x1180).block1(op_breg(15, 0));
    m.variable("inside", type_int, op_addr(0x8004), 0);
    m.d.null_entry();
    m.variable("after", type_int, op_addr(0x8008), 0);
    Converted c = convert(m.d);
    EXPECT_EQ(find(c, "before")->at("ident"), "LOCAL_S");
    EXPECT_EQ(find(c, "before")->at("fstart"), "0x1000");
    EXPECT_EQ(find(c, "before")->at("fend"), "0x2000");
    EXPECT_EQ(find(c, "inside")->at("fstart"), "0x1100");
    EXPECT_EQ(find(c, "after")->at("fend"), "0x1180");  // the last function's range
}

// DW_OP_reg4 is opcode 0x50 + 4 = 0x54, which becomes regcode, and regn "R4" with operand 0.
// Register variables get no location rows. DW_OP_regx 96 gives regn "PR" and keeps 96 as its
// operand.
TEST(DebugInfoWalk, RegisterVariablesNameTheirRegister) {
    Module m;
    const auto type_int = m.base("int", 4);
    m.d.entry(A_FUNC).data1(1).string("f").flag(1).addr(0x1100).addr(0x1180).block1(op_breg(15, 0));
    m.d.entry(A_PARAM).string("r").ref(type_int).block1(op_reg(4));
    m.d.entry(A_PARAM).string("q").ref(type_int).block1({0x90, 0x60});  // DW_OP_regx 96
    m.d.null_entry();
    Converted c = convert(m.d);
    const StructRecord* r = find(c, "r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->at("ident"), "LOCAL_R");
    EXPECT_EQ(r->at("regn"), "R4");
    EXPECT_EQ(r->at("regcode"), "0x54");
    EXPECT_EQ(r->at("regop1"), "0");
    EXPECT_EQ(r->at("fstart"), "0x1100");
    EXPECT_TRUE(r->floc.empty());
    EXPECT_EQ(find(c, "q")->at("regn"), "PR");
    EXPECT_EQ(find(c, "q")->at("regop1"), "96");
}

// DW_OP_fbreg -8 is expressed through the function's frame base DW_OP_breg15 0. The regcode
// becomes 0x7F (0x70 + 15), regop1 becomes -8 + 0, and regn is written as "@(.offset+Rn)".
TEST(DebugInfoWalk, FrameBaseExpressionDescribesFrameVariables) {
    Module m;
    const auto type_int = m.base("int", 4);
    m.d.entry(A_FUNC).data1(1).string("f").flag(1).addr(0x1100).addr(0x1180).block1(op_breg(15, 0));
    m.d.entry(A_VAR).string("local").flag(0).ref(type_int).block1(op_fbreg(-8));
    m.d.null_entry();
    Converted c = convert(m.d);
    const StructRecord* local = find(c, "local");
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->at("ident"), "LOCAL_F");
    EXPECT_EQ(local->at("regn"), "@(.-8+R15)");
    EXPECT_EQ(local->at("regcode"), "0x7F");
    EXPECT_EQ(local->at("regop1"), "-8");
    EXPECT_EQ(local->at("regop2"), "0");
    EXPECT_EQ(local->at("fstart"), "0x1100");
    EXPECT_EQ(local->at("fend"), "0x1180");
    EXPECT_TRUE(local->floc.empty());
}

// The frame base's own offset adds to the variable's: breg14 +4 with fbreg -8 gives -4 on R14.
TEST(DebugInfoWalk, FrameBaseOffsetAddsToTheVariableOffset) {
    Module m;
    const auto type_int = m.base("int", 4);
    m.d.entry(A_FUNC).data1(1).string("f").flag(1).addr(0x1100).addr(0x1180).block1(op_breg(14, 4));
    m.d.entry(A_VAR).string("local").flag(0).ref(type_int).block1(op_fbreg(-8));
    m.d.null_entry();
    // Bytes 0x92 0x0E 0x10 are DW_OP_bregx with register 14 and offset 16. With bregx, regop1
    // holds the register number and regop2 holds the combined offset.
    m.d.entry(A_FUNC).data1(1).string("g").flag(1).addr(0x1180).addr(0x1200).block1({0x92, 0x0E, 0x10});
    m.d.entry(A_VAR).string("other").flag(0).ref(type_int).block1(op_fbreg(-8));
    m.d.null_entry();
    Converted c = convert(m.d);
    EXPECT_EQ(find(c, "local")->at("regn"), "@(.-4+R14)");
    EXPECT_EQ(find(c, "local")->at("regop1"), "-4");
    // DW_OP_bregx 14 16: register 14, offset 16 - 8.
    EXPECT_EQ(find(c, "other")->at("regn"), "@(.8+R14)");
    EXPECT_EQ(find(c, "other")->at("regcode"), "0x92");
    EXPECT_EQ(find(c, "other")->at("regop1"), "14");
    EXPECT_EQ(find(c, "other")->at("regop2"), "8");
}

TEST(DebugInfoWalk, FrameBaseListGivesFbOffsetAndTheListRows) {
    Module m;
    const auto type_int = m.base("int", 4);
    // loc_offset records where this list starts in ".debug_loc", so that the function's data4
    // attribute can name it as its frame base.
    const auto list = static_cast<std::uint32_t>(m.d.loc_offset());
    m.d.loc_entry(0x100, 0x102, op_breg(15, 0)).loc_entry(0x102, 0x180, op_breg(15, 8)).loc_end();
    m.d.entry(A_FUNC_LIST).data1(1).string("f").flag(1).addr(0x1100).addr(0x1180).data4(list);
    m.d.entry(A_VAR).string("local").flag(0).ref(type_int).block1(op_fbreg(-12));
    m.d.null_entry();
    Converted c = convert(m.d);
    const StructRecord* local = find(c, "local");
    ASSERT_NE(local, nullptr);
    // Over a frame-base list, the variable stays fbreg-based: regcode 0x91 and "FB" in regn. Each
    // list entry becomes a floc row of index, start, end, opcode and offset. The list starts 0x100
    // and 0x102, added to the unit's low address 0x1000, become 0x1100 and 0x1102.
    EXPECT_EQ(local->at("regn"), "@(.-12+FB)");
    EXPECT_EQ(local->at("regcode"), "0x91");
    EXPECT_EQ(local->at("regop1"), "-12");
    // Ranges count from the unit's low_pc.
    EXPECT_EQ(local->floc, (std::vector<std::string>{"0 0x1100 0x1102 0x7F 0 ", "1 0x1102 0x1180 0x7F 8 "}));
}

// The list at offset 0 is present but nothing refers to it. The function carries no frame-base
// attribute, so the variable's floc stays empty instead of reading whatever sits at offset 0.
TEST(DebugInfoWalk, FrameVariableWithoutAFrameBaseReadsNoList) {
    Module m;
    const auto type_int = m.base("int", 4);
    m.d.loc_entry(0x100, 0x102, op_breg(15, 0)).loc_end();  // a list at offset 0 that nobody names
    m.d.entry(A_FUNC_NOFRAME).data1(1).string("f").flag(1).addr(0x1100).addr(0x1180);
    m.d.entry(A_VAR).string("local").flag(0).ref(type_int).block1(op_fbreg(-4));
    m.d.null_entry();
    Converted c = convert(m.d);
    EXPECT_EQ(find(c, "local")->at("regn"), "@(.-4+FB)");
    EXPECT_TRUE(find(c, "local")->floc.empty());
}

// A variable whose location is a list is reported as frame-based at offset 0 ("@(.0+FB)", code
// 0x91), and the list becomes its rows. The second entry's trailing 0x06 byte does not appear: its
// row holds only 0x7F and the offset 4.
TEST(DebugInfoWalk, LocationListVariableIsFrameBasedWithOneRowPerEntry) {
    Module m;
    const auto type_int = m.base("int", 4);
    const auto list = static_cast<std::uint32_t>(m.d.loc_offset());
    m.d.loc_entry(0x100, 0x110, op_reg(4)).loc_entry(0x110, 0x120, {0x7F, 0x04, 0x06}).loc_end();
    m.d.entry(A_FUNC).data1(1).string("f").flag(1).addr(0x1100).addr(0x1180).block1(op_breg(15, 0));
    m.d.entry(A_VAR_LIST).string("moving").ref(type_int).data4(list);
    m.d.null_entry();
    Converted c = convert(m.d);
    const StructRecord* moving = find(c, "moving");
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(moving->at("ident"), "LOCAL_F");
    EXPECT_EQ(moving->at("regn"), "@(.0+FB)");
    EXPECT_EQ(moving->at("regcode"), "0x91");
    EXPECT_EQ(moving->floc, (std::vector<std::string>{"0 0x1100 0x1110 0x54 0 ", "1 0x1110 0x1120 0x7F 4 "}));
}

// The volatile entry sits between the variable and the structure. The structure's kind and members
// still belong to port, which keeps its own location 0xFFFF0000, and ctrl and data follow it for 4
// records in all.
TEST(DebugInfoWalk, VolatileStructureKeepsTheVariableAsCurrentEntry) {
    Module m;
    const auto type_int = m.base("int", 4);
    const auto regs = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_STRUCT).string("regs").data1(8);
    m.d.entry(A_MEMBER).string("ctrl").ref(type_int).block1(op_plus_uconst(0));
    m.d.entry(A_MEMBER).string("data").ref(type_int).block1(op_plus_uconst(4));
    m.d.null_entry();
    const auto vol = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_VOLATILE).ref(regs);
    m.variable("port", vol, op_addr(0xFFFF0000));
    Converted c = convert(m.d);
    ASSERT_EQ(c.records.size(), 4u);
    EXPECT_EQ(c.records[1].at("kind"), "STRUCT ");
    EXPECT_EQ(c.records[1].at("location"), "0xFFFF0000");
    EXPECT_EQ(c.records[3].at("name"), "data");
}

// struct outer { struct inner arr[2]; int tail; }: the member after the
// array of structures gets an entry of its own after inner's members.
TEST(DebugInfoWalk, MembersAfterAnArrayOfStructuresOverwriteNothing) {
    // The array of inner structures is expanded once under arr, so a and b sit at nest 2. tail
    // then returns to nest 1 with index 4, so the array walk must not reuse or overwrite tail's
    // entry.
    Module m;
    const auto type_int = m.base("int", 4);
    const auto inner = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_STRUCT).string("inner").data1(8);
    m.d.entry(A_MEMBER).string("a").ref(type_int).block1(op_plus_uconst(0));
    m.d.entry(A_MEMBER).string("b").ref(type_int).block1(op_plus_uconst(4));
    m.d.null_entry();
    const auto array = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_ARRAY).ref(inner);
    m.d.entry(A_SUBRANGE).data1(2);
    m.d.null_entry();
    const auto outer = static_cast<std::uint32_t>(m.d.entry_offset());
    m.d.entry(A_STRUCT).string("outer").data1(20);
    m.d.entry(A_MEMBER).string("arr").ref(array).block1(op_plus_uconst(0));
    m.d.entry(A_MEMBER).string("tail").ref(type_int).block1(op_plus_uconst(16));
    m.d.null_entry();
    m.variable("o", outer, op_addr(0x9300));
    Converted c = convert(m.d);
    ASSERT_EQ(c.records.size(), 6u);
    const char* names[] = {"o", "arr", "a", "b", "tail"};
    const char* nests[] = {"0", "1", "2", "2", "1"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(c.records[i + 1].index, i);
        EXPECT_EQ(c.records[i + 1].at("name"), names[i]);
        EXPECT_EQ(c.records[i + 1].at("nest"), nests[i]);
    }
    EXPECT_EQ(c.records[2].at("kind"), "ARRAY STRUCT ");
    EXPECT_EQ(c.records[2].at("ele"), "1 2 0 0 0 0 0");
    // tail's offset of 16 prints in hex as 0x10.
    EXPECT_EQ(c.records[5].at("location"), "0x10");
    EXPECT_EQ(c.records[5].at("typen"), "int");
}

// One member record as a debugger reads it: where it stands in the
// symbol's records, what it is and under which entry.
struct MemberRow {
    // The member's name as written in its record.
    const char* name;
    // The nesting depth as record text: "0" for the variable itself, and one more for each
    // enclosing structure.
    const char* nest;
    // The record's location text: the variable's address, or a member's offset within its
    // structure.
    const char* location;
    // The expected kind string, trailing space included.
    const char* kind;
    const char* struct_len;  // "<none>": not a structure
};

// Members belong under every use of their type, in either reading and with
// or without trace output: a structure type used side by side is expanded
// each time, and a structure met again beneath its own members (through a
// pointer back to it) keeps its kind and length but gets no members there.
TEST(DebugInfoWalk, MembersAreWrittenUnderEveryUseOfTheirType) {
    // Each case pairs a module shape from member_shape_module with the exact records expected
    // after the unit record.
    const struct {
        MemberShape shape;
        std::vector<MemberRow> rows;  // the variable, then its members
    } cases[] = {
        {MemberShape::rect,
         {{"r", "0", "0x8000", "STRUCT ", "16"},
          {"lo", "1", "0x0", "STRUCT ", "8"},
          {"x", "2", "0x0", "SIMPLE ", "<none>"},
          {"y", "2", "0x4", "SIMPLE ", "<none>"},
          {"hi", "1", "0x8", "STRUCT ", "8"},
          {"x", "2", "0x0", "SIMPLE ", "<none>"},
          {"y", "2", "0x4", "SIMPLE ", "<none>"}}},
        // The node's next pointer is not its last member: y stays at
        // nest 1 under v.
        {MemberShape::list_node,
         {{"v", "0", "0x8000", "STRUCT ", "12"},
          {"x", "1", "0x0", "SIMPLE ", "<none>"},
          {"self", "1", "0x4", "POINTER STRUCT ", "12"},
          {"y", "1", "0x8", "SIMPLE ", "<none>"}}},
        // a reached again through b: pa gets no members.
        {MemberShape::mutual,
         {{"va", "0", "0x8000", "STRUCT ", "8"},
          {"pb", "1", "0x0", "POINTER STRUCT ", "8"},
          {"pa", "2", "0x0", "POINTER STRUCT ", "8"},
          {"bx", "2", "0x4", "SIMPLE ", "<none>"},
          {"ax", "1", "0x4", "SIMPLE ", "<none>"}}},
    };
    // The three shapes run under both readings and with and without tracing, so that is 12
    // conversions. Every one of them must give the same records.
    for (const auto& k : cases) {
        for (WalkDialect dialect : {WalkDialect::plain, WalkDialect::standard}) {
            for (bool tracing : {false, true}) {
                SCOPED_TRACE(std::string(k.rows[0].name) + (dialect == WalkDialect::standard ? " -g" : "") +
                             (tracing ? " traced" : ""));
                Converted c = convert_walk_module(member_shape_module(dialect, k.shape), dialect, tracing);
                // One more record than rows, because the unit comes first. Printing the dump on
                // failure shows what was actually written.
                ASSERT_EQ(c.records.size(), 1 + k.rows.size()) << c.text();  // the unit first
                for (std::size_t i = 0; i < k.rows.size(); ++i) {
                    const MemberRow& row = k.rows[i];
                    const StructRecord& r = c.records[i + 1];
                    EXPECT_EQ(r.index, static_cast<int>(i));
                    expect_fields(r, {{"name", row.name}, {"nest", row.nest}, {"location", row.location},
                                      {"kind", row.kind}});
                    EXPECT_EQ(r.at("struct_len"), row.struct_len) << row.name;
                    // Only the top symbol is a VARIABLE. Every row below it is a MEMBER, whatever
                    // its depth.
                    EXPECT_EQ(r.at("ident"), i == 0 ? "VARIABLE" : "MEMBER") << row.name;
                }
                // These modules are far below the table size, so an overflow message would mean
                // some member was walked over and over.
                EXPECT_EQ(c.run->console.text.find("heep over flow"), std::string::npos);
            }
        }
    }
}

}  // namespace
}  // namespace kestrix::elf

namespace kestrix::elf {
namespace {

using namespace testing;  // the module builders

// Splits text into lines, each keeping its '\n'. Text after the last newline is dropped, and empty
// text gives no lines. For example, "a\nb" gives only "a\n".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        // end - start + 1 keeps the newline, which is why the trace tests below can check
        // line.back() and the full length.
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

// A 1100-character name makes the DW_AT_name trace line longer than the limit. The line must come
// out at exactly 1023 characters, counting its newline.
TEST(DebugInfoTrace, LongAttributeLinesAreCutTo1023Characters) {
    Module m;
    const auto type_int = m.base("int", 4);
    const std::string long_name(1100, 'n');
    m.variable(long_name.c_str(), type_int, op_addr(0x8000));
    Converted c = convert(m.d, true);
    bool seen = false;
    for (const std::string& line : lines_of(c.text())) {
        // rfind with position 0 is a prefix test. Only DW_AT_name lines that carry the long name
        // are measured.
        if (line.rfind("/ DW_AT_name(0x03)", 0) != 0 || line.find("nnnn") == std::string::npos) continue;
        EXPECT_EQ(line.size(), 1023u);
        EXPECT_EQ(line.back(), '\n');
        seen = true;
    }
    EXPECT_TRUE(seen);
    // The name itself is kept up to its 1023 characters.
    ASSERT_FALSE(c.records.empty());
    EXPECT_EQ(c.records.back().at("name"), long_name.substr(0, 1023));
}

// One base type and one variable. The variable's type is followed to int without tracing int's
// attributes a second time.
TEST(DebugInfoTrace, OnlyEntriesOfTheStoredOrderTraceTheirAttributes) {
    Module m;
    const auto type_int = m.base("int", 4);
    m.variable("v", type_int, op_addr(0x8000));
    Converted c = convert(m.d, true);
    // "int" is traced once, as the base type's own entry, not again when v's
    // type is followed.
    std::size_t int_lines = 0;
    for (const std::string& line : lines_of(c.text()))
        if (line.rfind("/ DW_AT_name(0x03)", 0) == 0 && line.find(" int \n") != std::string::npos) ++int_lines;
    EXPECT_EQ(int_lines, 1u);
    // The exact trace header expected for v's entry at offset 0x29 of the section.
    EXPECT_NE(c.text().find("/[0x0029] Tag[DW_TAG_variable(0x34)               ] Used .debug_addrev Section[  4] *\n"),
              std::string::npos);
}

// DW_FORM_indirect stores the real form in the data as a ULEB128 just before the value. Here it
// names DW_FORM_string, so the string that follows is read and then split at its last backslash to
// "ind.c".
TEST(DebugInfoWalk, IndirectFormsAreActedOnInTheFormTheyName) {
    DwarfBuilder d;
    d.declare(1, DW_TAG_compile_unit, true, {{DW_AT_name, DW_FORM_indirect}});
    d.end_abbrevs();
    d.begin_unit();
    d.entry(1);
    d.info.uleb(DW_FORM_string);
    d.string("E:\\x\\ind.c");
    Converted c = convert(d);
    ASSERT_EQ(c.records.size(), 1u);
    EXPECT_EQ(c.records[0].at("name"), "ind.c");
}

// The declarations are replaced by one zero byte, so the unit's entries read as null entries: no
// records and no symbols.
TEST(DebugInfoWalk, EmptyDeclarationsMakeEveryEntryANullEntry) {
    Module m;
    const auto type_int = m.base("int", 4);
    m.variable("v", type_int, op_addr(0x8000));
    m.d.end_unit();
    m.d.abbrev.bytes.assign(1, 0);  // the unit's declarations begin with a zero byte
    Converted c = run_passes(m.d, true);
    EXPECT_TRUE(c.records.empty());
    EXPECT_EQ(c.run->run.symbol_count, 0u);
    // 0x000B is the first entry after the unit header: a 4-byte length, a 2-byte version, a 4-byte
    // abbreviation offset and a 1-byte address size.
    EXPECT_NE(c.text().find("/[0x000B] Tag[Null entry] Used .debug_addrev Section[  1] *\n"), std::string::npos);
}

// The ELF file holds ".debug_info" but no ".debug_abbrev". The walk traces the first unit's header
// and stops there.
TEST(DebugInfoWalk, WithoutDebugAbbrevTheFirstUnitIsGivenUp) {
    Module m;
    const auto type_int = m.base("int", 4);
    m.variable("v", type_int, op_addr(0x8000));
    m.d.end_unit();
    ElfBuilder b;
    b.add_section(".debug_info", m.d.info.bytes);
    // Sections are read first. The text size taken at 1090 makes the comparison cover only what
    // read_debug_info adds.
    auto run = std::make_unique<ElfRun>(b.build(), true);
    run->read_sections();
    const std::size_t before = run->symbol_text().size();
    read_debug_info(run->elf);
    EXPECT_EQ(run->symbol_text().substr(before),
              "/<<<<<<<<<<<<<<<<<<<< .debug_info Section [  0] >>>>>>>>>>>>>>>>>>>>\n"
              "/length             0x00000033 \n/version            0x0002 \n"
              "/offset             0x00000000 \n/size               0x04 \n");
}

// Codes 300 and 500 each take two ULEB128 bytes (0xAC 0x02 and 0xF4 0x03), and tag 0x4081 takes
// three (0x81 0x81 0x01), so every decode must read past one byte.
TEST(DebugInfoWalk, MultiByteCodesAndTagsWork) {
    DwarfBuilder d;
    d.declare(300, DW_TAG_compile_unit, true, {{DW_AT_name, DW_FORM_string}});
    d.declare(500, 0x4081, false, {{DW_AT_name, DW_FORM_string}});  // a vendor tag: no rules
    d.end_abbrevs();
    d.begin_unit();
    d.entry(300).string("big.c");
    d.entry(500).string("vendor");
    Converted c = convert(d, true);
    // The vendor entry has no rules, so it writes no record. Only the unit comes out.
    ASSERT_EQ(c.records.size(), 1u);
    EXPECT_EQ(c.records[0].at("name"), "big.c");
    EXPECT_NE(c.text().find("Tag[DW_TAG_??????" "(0x4081)                 ] Used .debug_addrev Section[ 500] *\n"),
              std::string::npos);
}

}  // namespace
}  // namespace kestrix::elf
