// What the checker expects of C++ modules, from entries written the way
// llvm-dwarfdump prints what g++ and clang++ write: names qualified through
// namespaces, classes and declarations, classes in type units and in other
// units, base classes among the members.
#include "cxx_dwarf.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dump_text.h"
#include "expectations.h"
#include "member_tree.h"

namespace realcc {
namespace {

// EM_ARM in the ELF standard, passed to derive_expectations as the machine; every pointer entry
// below has DW_AT_byte_size 4, as on a 32-bit target.
constexpr int em_arm = 40;

// registry.cpp, as GCC writes it with type units: declarations in ns, in
// class Motor (whose type lies in a type unit) and in an unnamed namespace,
// and their definitions at the unit's top level; Valve only declared,
// nullptr_t, Motor::start with its `this`. devices.cpp, as Clang writes it:
// Valve in full with a base class from a type unit after its vtable
// pointer, outer::inner::f defined in its namespaces, and Motor::start
// described again at the same address. .debug_types: Motor (a base Frame, a
// static data member) and Frame, whose offsets overlap those of
// .debug_info.
DwarfDump program() {
    // Each entry's depth places it under the nearest earlier entry one level up, and each NULL
    // closes a list of children, so depths and NULLs must agree for parse_dwarfdump to link
    // parents correctly.
    DumpText d;
    // compile_unit(0x100) starts the second unit, and section(".debug_types") restarts offsets at
    // 0, so the type units' 0x1d, 0x50 and 0x90 collide with .debug_info offsets on purpose.
    // type_unit(offset, signature, 0x1d) gives each unit its signature and type entry. The sig8
    // values 0x1111 and 0x2222 are the only links from .debug_info into those units. Definitions
    // at depth 1 name nothing themselves and reach their names through DW_AT_specification.
    d.entry(0x0b, 0, "DW_TAG_compile_unit", {{"DW_AT_name", str("registry.cpp")}})
        .entry(0x20, 1, "DW_TAG_namespace", {{"DW_AT_name", str("ns")}})
        .entry(0x24, 2, "DW_TAG_variable",
               {{"DW_AT_name", str("count")}, {"DW_AT_type", ref(0x40)}, {"DW_AT_external", flag()}, {"DW_AT_declaration", flag()}})
        .entry(0x2c, 2, "DW_TAG_subprogram",
               {{"DW_AT_name", str("overloaded")}, {"DW_AT_external", flag()}, {"DW_AT_declaration", flag()}})
        .entry(0x30, 2, "NULL")
        .entry(0x40, 1, "DW_TAG_base_type", {{"DW_AT_name", str("int")}, {"DW_AT_byte_size", data(4)}})
        .entry(0x48, 1, "DW_TAG_class_type",
               {{"DW_AT_name", str("Motor")}, {"DW_AT_signature", sig8(0x1111)}, {"DW_AT_declaration", flag()}})
        .entry(0x50, 2, "DW_TAG_subprogram",
               {{"DW_AT_name", str("start")}, {"DW_AT_external", flag()}, {"DW_AT_declaration", flag()}})
        .entry(0x58, 2, "DW_TAG_member",
               {{"DW_AT_name", str("limit")}, {"DW_AT_type", ref(0x40)}, {"DW_AT_external", flag()}, {"DW_AT_declaration", flag()}})
        .entry(0x5c, 2, "NULL")
        .entry(0x60, 1, "DW_TAG_namespace")
        .entry(0x62, 2, "DW_TAG_variable", {{"DW_AT_name", str("table")}, {"DW_AT_type", ref(0x40)}, {"DW_AT_declaration", flag()}})
        .entry(0x66, 2, "NULL")
        .entry(0x70, 1, "DW_TAG_variable", {{"DW_AT_specification", ref(0x24)}, {"DW_AT_location", expr("DW_OP_addr 0x2000")}})
        .entry(0x78, 1, "DW_TAG_variable", {{"DW_AT_specification", ref(0x58)}, {"DW_AT_location", expr("DW_OP_addr 0x2004")}})
        .entry(0x80, 1, "DW_TAG_variable", {{"DW_AT_specification", ref(0x62)}, {"DW_AT_location", expr("DW_OP_addr 0x2008")}})
        .entry(0x88, 1, "DW_TAG_variable",
               {{"DW_AT_name", str("motor")}, {"DW_AT_type", sig8(0x1111)}, {"DW_AT_external", flag()},
                {"DW_AT_location", expr("DW_OP_addr 0x2010")}})
        .entry(0x90, 1, "DW_TAG_class_type", {{"DW_AT_name", str("Valve")}, {"DW_AT_declaration", flag()}})
        .entry(0x94, 1, "DW_TAG_variable",
               {{"DW_AT_name", str("valve")}, {"DW_AT_type", ref(0x90)}, {"DW_AT_external", flag()},
                {"DW_AT_location", expr("DW_OP_addr 0x2030")}})
        .entry(0x98, 1, "DW_TAG_unspecified_type", {{"DW_AT_name", str("decltype(nullptr)")}})
        .entry(0x9c, 1, "DW_TAG_variable",
               {{"DW_AT_name", str("nothing")}, {"DW_AT_type", ref(0x98)}, {"DW_AT_external", flag()},
                {"DW_AT_location", expr("DW_OP_addr 0x2040")}})
        .entry(0xa0, 1, "DW_TAG_subprogram",
               {{"DW_AT_specification", ref(0x50)}, {"DW_AT_low_pc", addr(0x1000)}, {"DW_AT_high_pc", data(0x20)}})
        .entry(0xa8, 2, "DW_TAG_formal_parameter",
               {{"DW_AT_name", str("this")}, {"DW_AT_type", ref(0xc0)}, {"DW_AT_artificial", flag()},
                {"DW_AT_location", expr("DW_OP_fbreg -12")}})
        .entry(0xac, 2, "NULL")
        .entry(0xb0, 1, "DW_TAG_subprogram",
               {{"DW_AT_specification", ref(0x2c)}, {"DW_AT_low_pc", addr(0x1020)}, {"DW_AT_high_pc", data(0x10)}})
        .entry(0xc0, 1, "DW_TAG_const_type", {{"DW_AT_type", ref(0xc4)}})
        .entry(0xc4, 1, "DW_TAG_pointer_type", {{"DW_AT_byte_size", data(4)}, {"DW_AT_type", ref(0x48)}})
        .entry(0xc8, 1, "NULL")
        .compile_unit(0x100)
        .entry(0x10b, 0, "DW_TAG_compile_unit", {{"DW_AT_name", str("devices.cpp")}})
        .entry(0x110, 1, "DW_TAG_class_type", {{"DW_AT_name", str("Valve")}, {"DW_AT_byte_size", data(12)}})
        .entry(0x118, 2, "DW_TAG_member",
               {{"DW_AT_name", str("_vptr$Valve")}, {"DW_AT_type", ref(0x140)}, {"DW_AT_data_member_location", data(0)}})
        .entry(0x11c, 2, "DW_TAG_inheritance", {{"DW_AT_type", sig8(0x2222)}, {"DW_AT_data_member_location", data(4)}})
        .entry(0x124, 2, "DW_TAG_member",
               {{"DW_AT_name", str("position")}, {"DW_AT_type", ref(0x148)}, {"DW_AT_data_member_location", data(8)}})
        .entry(0x12c, 2, "NULL")
        .entry(0x140, 1, "DW_TAG_pointer_type", {{"DW_AT_byte_size", data(4)}})
        .entry(0x148, 1, "DW_TAG_base_type", {{"DW_AT_name", str("int")}, {"DW_AT_byte_size", data(4)}})
        .entry(0x150, 1, "DW_TAG_namespace", {{"DW_AT_name", str("outer")}})
        .entry(0x154, 2, "DW_TAG_namespace", {{"DW_AT_name", str("inner")}})
        .entry(0x158, 3, "DW_TAG_subprogram",
               {{"DW_AT_name", str("f")}, {"DW_AT_external", flag()}, {"DW_AT_low_pc", addr(0x1040)}, {"DW_AT_high_pc", data(0x10)}})
        .entry(0x160, 3, "NULL")
        .entry(0x161, 2, "NULL")
        .entry(0x170, 1, "DW_TAG_structure_type", {{"DW_AT_declaration", flag()}, {"DW_AT_signature", sig8(0x1111)}})
        .entry(0x178, 2, "DW_TAG_subprogram",
               {{"DW_AT_name", str("start")}, {"DW_AT_external", flag()}, {"DW_AT_declaration", flag()}})
        .entry(0x17c, 2, "NULL")
        .entry(0x180, 1, "DW_TAG_subprogram",
               {{"DW_AT_specification", ref(0x178)}, {"DW_AT_low_pc", addr(0x1000)}, {"DW_AT_high_pc", data(0x20)}})
        .entry(0x188, 2, "DW_TAG_formal_parameter",
               {{"DW_AT_name", str("this")}, {"DW_AT_type", ref(0x140)}, {"DW_AT_location", expr("DW_OP_fbreg -8")}})
        .entry(0x18c, 2, "NULL")
        .entry(0x190, 1, "NULL")
        .section(".debug_types")
        .type_unit(0x0, 0x1111, 0x1d)
        .entry(0x17, 0, "DW_TAG_type_unit")
        .entry(0x1d, 1, "DW_TAG_class_type", {{"DW_AT_name", str("Motor")}, {"DW_AT_byte_size", data(16)}})
        .entry(0x25, 2, "DW_TAG_inheritance", {{"DW_AT_type", sig8(0x2222)}, {"DW_AT_data_member_location", data(0)}})
        .entry(0x2d, 2, "DW_TAG_member",
               {{"DW_AT_name", str("speed")}, {"DW_AT_type", ref(0x50)}, {"DW_AT_data_member_location", data(4)}})
        .entry(0x35, 2, "DW_TAG_member",
               {{"DW_AT_name", str("limit")}, {"DW_AT_type", ref(0x50)}, {"DW_AT_external", flag()}, {"DW_AT_declaration", flag()}})
        .entry(0x3d, 2, "DW_TAG_subprogram",
               {{"DW_AT_name", str("start")}, {"DW_AT_external", flag()}, {"DW_AT_declaration", flag()}})
        .entry(0x45, 2, "NULL")
        .entry(0x50, 1, "DW_TAG_base_type", {{"DW_AT_name", str("int")}, {"DW_AT_byte_size", data(4)}})
        .entry(0x57, 1, "NULL")
        .type_unit(0x60, 0x2222, 0x1d)
        .entry(0x77, 0, "DW_TAG_type_unit")
        .entry(0x7d, 1, "DW_TAG_structure_type", {{"DW_AT_name", str("Frame")}, {"DW_AT_byte_size", data(4)}})
        .entry(0x85, 2, "DW_TAG_member", {{"DW_AT_name", str("id")}, {"DW_AT_type", ref(0x90)}, {"DW_AT_data_member_location", data(0)}})
        .entry(0x8d, 2, "NULL")
        .entry(0x90, 1, "DW_TAG_base_type", {{"DW_AT_name", str("int")}, {"DW_AT_byte_size", data(4)}})
        .entry(0x97, 1, "NULL");
    // References are resolved here, so the tests read sig8 and .debug_types ref4 targets as
    // offsets that DwarfDump::at accepts; each test builds its own dump.
    return parse_dwarfdump(d.text());
}

// Finds an entry or records a failure that shows the offset in hex, so a wrong offset names itself
// instead of crashing the test.
const Die& at(const DwarfDump& dump, std::uint64_t offset) {
    const Die* die = dump.at(offset);
    EXPECT_NE(die, nullptr) << std::hex << offset;
    // Static so that the returned reference outlives the call; it has an empty tag and no
    // attributes, so checks made on it fail by value.
    static const Die none;
    return die ? *die : none;
}

// Motor's type unit begins at 0 in .debug_types, so its type entry 0x1d lands at
// debug_types_offset + 0x1d = 0x10000001d. A ref4 inside a type unit counts within that section,
// so 0x50 there must not resolve to .debug_info's 0x50.
TEST(CxxDwarf, TypeUnitsAreFoundBySignatureAndTheirReferencesStayInTheirSection) {
    const DwarfDump dump = program();
    // The variable `motor` refers to Motor's type unit.
    const auto motor_type = at(dump, 0x88).reference("DW_AT_type");
    // Stops here because the checks below dereference the optional.
    ASSERT_TRUE(motor_type.has_value());
    EXPECT_EQ(*motor_type, debug_types_offset + 0x1d);
    EXPECT_EQ(at(dump, *motor_type).text("DW_AT_name"), "Motor");
    // speed's ref4 0x50 is the int of the type unit, not .debug_info's
    // declaration of start at 0x50.
    EXPECT_EQ(at(dump, debug_types_offset + 0x2d).reference("DW_AT_type"), debug_types_offset + 0x50);
    // Both tags are checked so that the single raw offset 0x50 is seen to reach two different
    // entries.
    EXPECT_EQ(at(dump, debug_types_offset + 0x50).tag, "DW_TAG_base_type");
    EXPECT_EQ(at(dump, 0x50).tag, "DW_TAG_subprogram");
}

// 0x70 has no name and follows DW_AT_specification to 0x24, whose parent is namespace ns, giving
// "ns::count". 0x180 goes to 0x178, whose parent 0x170 carries only a signature, so "Motor" comes
// from the type unit 0x1111.
TEST(CxxDwarf, NamesAreQualifiedThroughDeclarationsNamespacesAndClasses) {
    const DwarfDump dump = program();
    const struct {
        std::uint64_t offset;
        const char* name;
    } cases[] = {
        {0x70, "ns::count"},                     // a definition of a namespace's declaration
        {0x78, "Motor::limit"},                  // a static data member's definition
        {0x80, "(anonymous namespace)::table"},  // an unnamed namespace
        {0x88, "motor"},
        {0xa0, "Motor::start"},
        {0xb0, "ns::overloaded"},
        {0x158, "outer::inner::f"},  // defined in its namespaces
        {0x180, "Motor::start"},     // through a class that only a type unit names
        {debug_types_offset + 0x1d, "Motor"},
    };
    // The hex offset names the case that failed.
    for (const auto& c : cases) EXPECT_EQ(qualified_name(dump, at(dump, c.offset)), c.name) << std::hex << c.offset;
    // True for 0x24 and 0x158, whose parents are namespaces; false for 0x50, which sits under
    // class Motor, and 0xa8, which sits under a subprogram.
    EXPECT_TRUE(at_namespace_scope(dump, at(dump, 0x24)));
    EXPECT_TRUE(at_namespace_scope(dump, at(dump, 0x158)));
    EXPECT_FALSE(at_namespace_scope(dump, at(dump, 0x50)));   // a member function's declaration
    EXPECT_FALSE(at_namespace_scope(dump, at(dump, 0xa8)));   // a parameter
    // 0xa0 and 0x180 both describe Motor::start at 0x1000; only the later one, 0x180, is reported.
    EXPECT_EQ(repeated_functions(dump), (std::set<std::uint64_t>{0x180}));
}

// nm -C -S of the program.
constexpr char nm_text[] =
    "00001000 00000020 T Motor::start(int)\n"
    "00001020 00000010 T ns::overloaded(int)\n"
    "00001040 00000010 T outer::inner::f(int)\n"
    "00002000 00000004 D ns::count\n"
    "00002004 00000004 D Motor::limit\n"
    "00002008 00000004 d (anonymous namespace)::table\n"
    "00002010 00000010 D motor\n"
    "00002030 0000000c D valve\n"
    "00002040 00000004 B nothing\n";

// Flattens an expectation into one comparable string: name, hex address, type size, then each
// member as name@offset:size in member order, such as "motor 0x2010 16 Frame@0:4 id@0:4
// speed@4:4".
std::string shown(const ExpectedVariable& v) {
    std::string text = v.name + " " + hex(v.address) + " " + std::to_string(v.type.size);
    for (const auto& m : v.members) text += " " + m.name + "@" + std::to_string(m.offset) + ":" + std::to_string(m.type.size);
    return text;
}

// nm's names, reduced by nm_name, must meet the qualified DWARF names, so "Motor::start(int)"
// pairs with 0x180/0xa0 and "ns::count" with 0x70.
TEST(CxxDwarf, ObjectsByQualifiedNameWithTheSizeAndMembersOfTheirCompleteType) {
    ToolViews tools;
    tools.dump = program();
    tools.nm = parse_nm(nm_text);
    const Expectations e = derive_expectations(tools, em_arm, false);
    // The message calls front() only when the check fails, that is, when the vector is not empty.
    EXPECT_TRUE(e.tool_disagreements.empty()) << e.tool_disagreements.front();
    std::vector<std::string> variables;
    for (const auto& v : e.variables) variables.push_back(shown(v));
    // A base's own members keep offsets relative to the base: valve's id@0 sits beneath Frame@4,
    // which puts it at byte 4 of valve. Valve's registry.cpp entry has no size; the 12 and its
    // members come from the complete Valve in devices.cpp, found by name.
    const std::vector<std::string> expected = {
        "ns::count 0x2000 4",
        "Motor::limit 0x2004 4",
        "(anonymous namespace)::table 0x2008 4",
        "motor 0x2010 16 Frame@0:4 id@0:4 speed@4:4",          // no static member
        "valve 0x2030 12 _vptr$Valve@0:4 Frame@4:4 id@0:4 position@8:4",  // completed by devices.cpp
        "nothing 0x2040 4",                                               // the size nm gives
    };
    EXPECT_EQ(variables, expected);
    // Index 4 is valve, whose DW_AT_type points at the declaration 0x90; index 3 is motor, whose
    // sig8 reaches the complete Motor directly.
    EXPECT_TRUE(e.variables[4].declared_type);
    EXPECT_FALSE(e.variables[3].declared_type);

    std::vector<std::string> functions;
    // Motor::start appears once, although two units describe it at 0x1000.
    for (const auto& f : e.functions) functions.push_back(f.name + " " + hex(f.entry));
    EXPECT_EQ(functions, (std::vector<std::string>{"Motor::start 0x1000", "ns::overloaded 0x1020", "outer::inner::f 0x1040"}));

    // One `this`, of the first description, and as a pointer.
    ASSERT_EQ(e.scope.locals.size(), 1u);
    // 0xa8 belongs to the first description, 0xa0; 0x188 under the repeated 0x180 is not counted.
    EXPECT_EQ(e.scope.locals[0].die, 0xa8u);
    EXPECT_EQ(e.scope.locals[0].function, "Motor::start");
    // 0xa8's type is const (0xc0) over a pointer (0xc4), so the pointer is found through the
    // qualifier.
    EXPECT_TRUE(e.scope.locals[0].pointer);
}

// Called with Valve's declaration at 0x90 in registry.cpp, yet the complete members of
// devices.cpp's Valve come out. Nest 1 marks a direct member and nest 2 a member of a base, as in
// "id@0/2".
TEST(CxxDwarf, ABaseClassIsAMemberWithTheBasesMembersBeneathIt) {
    const DwarfDump dump = program();
    std::string text;
    for (const auto& m : nested_members(dump, 0x90, false))
        text += (text.empty() ? "" : " ") + m.name + "@" + std::to_string(m.offset) + "/" + std::to_string(m.nest);
    EXPECT_EQ(text, "_vptr$Valve@0/1 Frame@4/1 id@0/2 position@8/1");
    // Of Motor's four children, the inheritance of Frame and the member speed count; the static
    // member limit and the declaration of start do not.
    EXPECT_EQ(layout_members(dump, at(dump, debug_types_offset + 0x1d)).size(), 2u);  // Frame and speed
}

}  // namespace
}  // namespace realcc
