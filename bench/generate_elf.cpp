// The ELF module of the benchmark: a 32-bit big-endian SH executable whose
// DWARF 2 is shaped like a compiler's. Every compilation unit has its own
// abbreviation table, base types, pointer, const, volatile, typedef and array
// types, a self-referencing list node, a union and a record of nested
// structures and bit fields; global and static variables at fixed addresses;
// functions with parameters, locals (on the frame, in registers, some in
// location lists), a lexical block and labels, every fifth frame base a
// location list; and a line-number program of one long sequence per
// function over three source files.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/generator_support.h"
#include "bench/generators.h"
#include "elf/dwarf/dwarf_codes.h"
#include "support/dwarf_builder.h"
#include "support/elf_builder.h"
#include "support/line_program_builder.h"

using namespace kestrix::elf;  // DWARF codes by their names

namespace kestrix::bench {

namespace {

using testing::ByteWriter;
using testing::DwarfBuilder;
using testing::LineUnitBuilder;

// Abbreviation codes; every unit carries its own copy of the declarations,
// as the objects of a linked module do.
enum : std::uint32_t {
    // Codes start at 1 because code 0 is DWARF's null entry, the one that ends a list of children.
    // The rest follow on one by one, so inserting a code in the middle renumbers every code after
    // it.
    A_UNIT = 1,
    A_BASE,
    A_POINTER,
    A_CONST,
    A_VOLATILE,
    A_TYPEDEF,
    A_ARRAY,
    A_SUBRANGE,
    A_STRUCT,
    A_UNION,
    A_MEMBER,
    A_MEMBER_NESTED,  // a member whose type reaches a structure: its type comes last
    A_BITFIELD,
    A_FUNC,           // frame base as an expression
    A_FUNC_LIST,      // frame base as a location list
    A_PARAM,
    A_LOCAL,
    A_LOCAL_LIST,     // location as a location list
    A_GLOBAL,
    A_LABEL,          // external label: a symbol
    A_LABEL_LOCAL,    // compiler label: no symbol
    A_BLOCK,
};

// Writes the full abbreviation table into d; unit() calls it once per unit after noting where that
// unit's table begins. Each declaration's attribute order must match the order in which the writer
// methods below emit the values, since a reader decodes the values by position.
void declare_abbrevs(DwarfBuilder& d) {
    using namespace kestrix;
    d.declare(A_UNIT, DW_TAG_compile_unit, true,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_producer, DW_FORM_string}, {DW_AT_comp_dir, DW_FORM_string},
               {DW_AT_language, DW_FORM_data1}, {DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_addr},
               {DW_AT_stmt_list, DW_FORM_data4}});
    d.declare(A_BASE, DW_TAG_base_type, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_encoding, DW_FORM_data1}, {DW_AT_byte_size, DW_FORM_data1}});
    // byte_size comes before type, which is why derived() writes data1(4) before the reference,
    // and only for pointers.
    d.declare(A_POINTER, DW_TAG_pointer_type, false, {{DW_AT_byte_size, DW_FORM_data1}, {DW_AT_type, DW_FORM_ref_addr}});
    d.declare(A_CONST, DW_TAG_const_type, false, {{DW_AT_type, DW_FORM_ref_addr}});
    d.declare(A_VOLATILE, DW_TAG_volatile_type, false, {{DW_AT_type, DW_FORM_ref_addr}});
    d.declare(A_TYPEDEF, DW_TAG_typedef, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data2},
               {DW_AT_type, DW_FORM_ref_addr}});
    // The children are the subranges, one per dimension; array() closes them with a null entry.
    d.declare(A_ARRAY, DW_TAG_array_type, true, {{DW_AT_type, DW_FORM_ref_addr}});
    // The count is written as a big-endian 16-bit value, so a dimension must stay below 65536; the
    // largest used here is 256.
    d.declare(A_SUBRANGE, DW_TAG_subrange_type, false, {{DW_AT_count, DW_FORM_data2}});
    d.declare(A_STRUCT, DW_TAG_structure_type, true,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_byte_size, DW_FORM_data2}, {DW_AT_decl_file, DW_FORM_data1},
               {DW_AT_decl_line, DW_FORM_data2}});
    d.declare(A_UNION, DW_TAG_union_type, true,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_byte_size, DW_FORM_data2}, {DW_AT_decl_file, DW_FORM_data1},
               {DW_AT_decl_line, DW_FORM_data2}});
    d.declare(A_MEMBER, DW_TAG_member, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data2},
               {DW_AT_type, DW_FORM_ref_addr}, {DW_AT_data_member_location, DW_FORM_block1}});
    // Same attributes as A_MEMBER, but the location comes before the type; nested_member() writes
    // them in that order.
    d.declare(A_MEMBER_NESTED, DW_TAG_member, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data2},
               {DW_AT_data_member_location, DW_FORM_block1}, {DW_AT_type, DW_FORM_ref_addr}});
    // The value order is type, byte_size, bit_size, bit_offset, location; bit_field() writes
    // byte_size as the constant 1.
    d.declare(A_BITFIELD, DW_TAG_member, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data2},
               {DW_AT_type, DW_FORM_ref_addr}, {DW_AT_byte_size, DW_FORM_data1}, {DW_AT_bit_size, DW_FORM_data1},
               {DW_AT_bit_offset, DW_FORM_data1}, {DW_AT_data_member_location, DW_FORM_block1}});
    // The frame base is an inline block here; A_FUNC_LIST carries instead a 4-byte offset into
    // ".debug_loc".
    d.declare(A_FUNC, DW_TAG_subprogram, true,
              {{DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data2}, {DW_AT_name, DW_FORM_string},
               {DW_AT_external, DW_FORM_flag}, {DW_AT_prototyped, DW_FORM_flag}, {DW_AT_type, DW_FORM_ref_addr},
               {DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_addr}, {DW_AT_frame_base, DW_FORM_block1}});
    d.declare(A_FUNC_LIST, DW_TAG_subprogram, true,
              {{DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data2}, {DW_AT_name, DW_FORM_string},
               {DW_AT_external, DW_FORM_flag}, {DW_AT_prototyped, DW_FORM_flag}, {DW_AT_type, DW_FORM_ref_addr},
               {DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_addr}, {DW_AT_frame_base, DW_FORM_data4}});
    d.declare(A_PARAM, DW_TAG_formal_parameter, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data2},
               {DW_AT_type, DW_FORM_ref_addr}, {DW_AT_location, DW_FORM_block1}});
    d.declare(A_LOCAL, DW_TAG_variable, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data2},
               {DW_AT_type, DW_FORM_ref_addr}, {DW_AT_location, DW_FORM_block1}});
    // The location is the 4-byte ".debug_loc" offset that variable_list() returns.
    d.declare(A_LOCAL_LIST, DW_TAG_variable, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data2},
               {DW_AT_type, DW_FORM_ref_addr}, {DW_AT_location, DW_FORM_data4}});
    d.declare(A_GLOBAL, DW_TAG_variable, false,
              {{DW_AT_name, DW_FORM_string}, {DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data2},
               {DW_AT_external, DW_FORM_flag}, {DW_AT_type, DW_FORM_ref_addr}, {DW_AT_location, DW_FORM_block1}});
    // The external flag comes first, so function() writes flag(1) before the name.
    d.declare(A_LABEL, DW_TAG_label, false,
              {{DW_AT_external, DW_FORM_flag}, {DW_AT_name, DW_FORM_string}, {DW_AT_low_pc, DW_FORM_addr}});
    d.declare(A_LABEL_LOCAL, DW_TAG_label, false, {{DW_AT_name, DW_FORM_string}, {DW_AT_low_pc, DW_FORM_addr}});
    // Has children: function() writes one local inside it and closes it with a null entry.
    d.declare(A_BLOCK, DW_TAG_lexical_block, true, {{DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_addr}});
    d.end_abbrevs();
}


// Writes the opcode bytes as given, then the operand as SLEB128. For example,
// expression({DW_OP_fbreg}, -8) is the opcode followed by 0x78.
std::vector<std::uint8_t> expression(std::initializer_list<std::uint8_t> code, std::int64_t operand) {
    ByteWriter w;
    for (std::uint8_t c : code) w.u8(c);
    w.sleb(operand);
    return w.bytes;
}


// Sizes of one unit.
constexpr unsigned units_per_scale = 1700;
// Each function gets one line sequence of its own, so a unit has twelve sequences.
constexpr unsigned functions_per_unit = 12;
// The globals cycle through an 18-entry type list, so globals 18 to 23 reuse the first six types.
constexpr unsigned globals_per_unit = 24;
// The start of ".text". `code` moves on from here through every unit, and its final value sets the
// section's size.
constexpr std::uint32_t code_base = 0x00010000;
// DW_OP_addr values of the globals start here and climb by 16 to 264 bytes per global.
constexpr std::uint32_t data_base = 0x00FF0000;
// special_opcode() and the line program header must agree on this value. With 16, opcode 255
// advances (255 - 10) / 16 = 15 halfwords, the step that const_add_pc takes.
constexpr std::uint8_t line_range = 16;
// Opcodes 1 to 9 are the standard ones; special opcodes start at 10.
constexpr std::uint8_t opcode_base = 10;

// The type entries of one unit, by what they are.
struct UnitTypes {
    // Offsets of the unit's base-type entries, as offset() returned them while each entry was
    // written.
    std::uint32_t char_t = 0, uchar = 0, short_t = 0, ushort = 0, int_t = 0, uint = 0, long_t = 0, ulong = 0,
                  float_t = 0, double_t = 0, ldouble = 0;
    std::uint32_t char_ptr = 0, const_char_ptr = 0, int_ptr = 0, volatile_ushort = 0;
    std::uint32_t uint8 = 0, size = 0;
    // Aggregates and their pointers. node_ptr is written before node and then patched to point at
    // it.
    std::uint32_t point = 0, node = 0, node_ptr = 0, value = 0, record = 0, record_t = 0, record_ptr = 0;
    std::uint32_t int16 = 0, char32 = 0, int4x8 = 0, point8 = 0, node16 = 0, uint8_256 = 0, record4 = 0;

    // The scalar and pointer types that locals and parameters take.
    std::array<std::uint32_t, 12> scalars() const {
        // Twelve types, and callers draw an index below scalars().size(), so the order here
        // decides which type a given random draw picks.
        return {int_t, uint, char_t, uchar, short_t, ushort, long_t, ulong, char_ptr, int_ptr, float_t, node_ptr};
    }
};

// One function's place in the code and its lines in the unit's source.
struct FunctionPlan {
    // Set by line_program() to the running code address.
    std::uint32_t low_pc = 0;
    // Set by function_rows() from the last row's address.
    std::uint32_t high_pc = 0;
    // Set in unit() before the rows are made. The declaration lines of parameters and locals count
    // from here.
    std::uint32_t first_line = 0;
    unsigned rows = 0;
};

// Carries state across all units: d collects ".debug_abbrev", ".debug_info" and ".debug_loc"; line
// collects every unit's line program; code and data are running addresses. All of these move
// forward and are never reset between units.
struct ElfGenerator {
    // Bytes of an expression's length in ".debug_loc": one is what this
    // converter reads, two is DWARF 2's layout (what readelf reads).
    std::size_t loc_length_bytes = 1;
    DwarfBuilder d;
    ByteWriter line;
    // Starts from a fixed seed, and every draw advances the same stream. Adding, removing or
    // reordering a draw anywhere changes every value drawn after it.
    Random random{0x2545F491};
    std::uint32_t code = code_base;
    std::uint32_t data = data_base;

    // The offset the next entry will have. Taken before writing an entry, it becomes the value
    // other entries use to refer to it.
    std::uint32_t offset() const { return static_cast<std::uint32_t>(d.entry_offset()); }

    // Start and end go out as big-endian 32-bit values, then the expression length in
    // loc_length_bytes bytes, then the expression. Callers pass addresses already made relative to
    // the unit's low_pc.
    void loc_entry(std::uint32_t begin, std::uint32_t end, const std::vector<std::uint8_t>& expr) {
        d.loc.be32(begin).be32(end).be(expr.size(), loc_length_bytes).append(expr);
    }

    // Returns where the entry starts. Encodings are standard DW_ATE values (4 float, 5 signed, 6
    // signed char, 7 unsigned, 8 unsigned char).
    std::uint32_t base(const char* name, std::uint8_t encoding, std::uint8_t size) {
        const std::uint32_t at = offset();
        d.entry(A_BASE).string(name).data1(encoding).data1(size);
        return at;
    }
    // Works for pointer, const and volatile codes. Only A_POINTER declares a byte_size, so only
    // pointers get the 4.
    std::uint32_t derived(std::uint32_t code_of, std::uint32_t type) {
        const std::uint32_t at = offset();
        d.entry(code_of);
        if (code_of == A_POINTER) d.data1(4);
        d.ref(type);
        return at;
    }
    // Declaration file 2 is "common.h" in the line program's file table; the line is cut to 16
    // bits.
    std::uint32_t type_name(const std::string& name, std::uint32_t type, unsigned decl_line) {
        const std::uint32_t at = offset();
        d.entry(A_TYPEDEF).string(name).data1(2);
        d.info.be16(static_cast<std::uint16_t>(decl_line));
        d.ref(type);
        return at;
    }
    // Writes one subrange child per count, outermost first. {4, 8} makes a two-dimensional array
    // of 32 elements.
    std::uint32_t array(std::uint32_t element, std::initializer_list<unsigned> counts) {
        const std::uint32_t at = offset();
        d.entry(A_ARRAY).ref(element);
        for (unsigned count : counts) {
            d.entry(A_SUBRANGE);
            d.info.be16(static_cast<std::uint16_t>(count));
        }
        d.null_entry();
        return at;
    }
    // Leaves the entry open: the caller writes the members and then a null entry. Size and line
    // are each cut to 16 bits.
    std::uint32_t aggregate(std::uint32_t code_of, const std::string& name, unsigned size, unsigned decl_line) {
        const std::uint32_t at = offset();
        d.entry(code_of).string(name);
        d.info.be16(static_cast<std::uint16_t>(size));
        d.data1(2);
        d.info.be16(static_cast<std::uint16_t>(decl_line));
        return at;
    }
    // The member offset is encoded as a DW_OP_plus_uconst block.
    void member(const char* name, std::uint32_t type, unsigned at, unsigned decl_line) {
        d.entry(A_MEMBER).string(name).data1(2);
        d.info.be16(static_cast<std::uint16_t>(decl_line));
        d.ref(type).block1(testing::op_plus_uconst(at));
    }
    void nested_member(const char* name, std::uint32_t type, unsigned at, unsigned decl_line) {
        d.entry(A_MEMBER_NESTED).string(name).data1(2);
        d.info.be16(static_cast<std::uint16_t>(decl_line));
        d.block1(testing::op_plus_uconst(at)).ref(type);
    }
    // The byte_size of 1 tells a reader that bits and bit_offset count within a single byte.
    void bit_field(const char* name, std::uint32_t type, unsigned bits, unsigned bit_offset, unsigned at,
                   unsigned decl_line) {
        d.entry(A_BITFIELD).string(name).data1(2);
        d.info.be16(static_cast<std::uint16_t>(decl_line));
        d.ref(type).data1(1).data1(static_cast<std::uint8_t>(bits)).data1(static_cast<std::uint8_t>(bit_offset));
        d.block1(testing::op_plus_uconst(at));
    }

    UnitTypes unit_types(const std::string& tag);
    void global_variables(const UnitTypes& t, const std::string& tag);
    void function(const UnitTypes& t, const std::string& name, unsigned index, const FunctionPlan& plan,
                  std::uint32_t unit_low_pc);
    void local_variables(const UnitTypes& t, unsigned count, std::uint32_t unit_low_pc, const FunctionPlan& plan);
    std::uint32_t frame_base_list(const FunctionPlan& plan, std::uint32_t unit_low_pc);
    std::uint32_t variable_list(const FunctionPlan& plan, std::uint32_t unit_low_pc, std::int32_t offset);
    void line_program(const std::string& tag, std::vector<FunctionPlan>& plans);
    void function_rows(LineUnitBuilder& unit, FunctionPlan& plan);
    void unit(unsigned index);
};

// Writes every type entry of the unit in one fixed order and returns their offsets. Later entries
// refer only to offsets already known, except the self-referencing node pointer, which is patched.
UnitTypes ElfGenerator::unit_types(const std::string& tag) {
    UnitTypes t;
    // DWARF 2 has no UTF or boolean encodings; the six numbers used here are all the ones this
    // unit needs.
    t.char_t = base("char", 6, 1);
    t.uchar = base("unsigned char", 8, 1);
    t.short_t = base("short", 5, 2);
    t.ushort = base("unsigned short", 7, 2);
    t.int_t = base("int", 5, 4);
    t.uint = base("unsigned int", 7, 4);
    t.long_t = base("long", 5, 4);
    t.ulong = base("unsigned long", 7, 4);
    t.float_t = base("float", 4, 4);
    t.double_t = base("double", 4, 8);
    t.ldouble = base("long double", 4, 8);

    t.char_ptr = derived(A_POINTER, t.char_t);
    // The inner call runs first, so the const entry sits just before the pointer that refers to
    // it.
    t.const_char_ptr = derived(A_POINTER, derived(A_CONST, t.char_t));
    t.int_ptr = derived(A_POINTER, t.int_t);
    t.volatile_ushort = derived(A_VOLATILE, t.ushort);
    t.uint8 = type_name("uint8_t", t.uchar, 12);
    t.size = type_name("size_t", t.ulong, 13);

    t.point = aggregate(A_STRUCT, "point_" + tag, 4, 20);
    member("x", t.short_t, 0, 21);
    member("y", t.short_t, 2, 22);
    d.null_entry();

    // A list node that points to its own type.
    t.node_ptr = offset();
    d.entry(A_POINTER).data1(4);
    const std::size_t node_ptr_target = d.ref_placeholder();
    // Layout: value 0–3, next 4–7, prev 8–11, both bit fields in byte 12, and name at 13–24.
    t.node = aggregate(A_STRUCT, "node_" + tag, 28, 25);
    member("value", t.int_t, 0, 26);
    nested_member("next", t.node_ptr, 4, 27);
    nested_member("prev", t.node_ptr, 8, 28);
    // kind takes 3 bits at offset 5 and mode 5 bits at 0, so together they fill all 8 bits of byte
    // 12.
    bit_field("kind", t.uchar, 3, 5, 12, 29);
    bit_field("mode", t.uchar, 5, 0, 12, 30);
    const std::uint32_t char12 = array(t.char_t, {12});
    member("name", char12, 13, 31);
    d.null_entry();
    d.patch_ref(node_ptr_target, t.node);

    // Every member of the union sits at 0 and fits within its 4 bytes.
    t.value = aggregate(A_UNION, "value_" + tag, 4, 35);
    member("i", t.int_t, 0, 36);
    member("f", t.float_t, 0, 37);
    member("bytes", array(t.uchar, {4}), 0, 38);
    d.null_entry();

    // 4 × 8 ints of 4 bytes is 128 bytes, which is why "table" at 28 is followed by "value" at
    // 156.
    t.int4x8 = array(t.int_t, {4, 8});
    t.record = aggregate(A_STRUCT, "record_" + tag, 188, 40);
    nested_member("origin", t.point, 0, 41);
    nested_member("extent", t.point, 4, 42);
    member("id", t.int_t, 8, 43);
    member("mask", t.ulong, 12, 44);
    member("scale", t.double_t, 16, 45);
    member("label", t.const_char_ptr, 24, 46);
    member("table", t.int4x8, 28, 47);
    nested_member("value", t.value, 156, 48);
    member("status", t.volatile_ushort, 160, 49);
    nested_member("owner", t.node_ptr, 164, 50);
    member("limit", t.ldouble, 168, 51);
    member("count", t.size, 176, 52);
    member("flags", t.uint8, 180, 53);
    d.null_entry();

    t.record_t = type_name("record_t", t.record, 55);
    // Points through the typedef, not at the structure directly.
    t.record_ptr = derived(A_POINTER, t.record_t);
    t.int16 = array(t.int_t, {16});
    t.char32 = array(t.char_t, {32});
    t.point8 = array(t.point, {8});
    t.node16 = array(t.node, {16});
    t.uint8_256 = array(t.uint8, {256});
    t.record4 = array(t.record_t, {4});
    return t;
}

// Writes globals_per_unit variables, each at the current data address, with data then moved on by
// a random amount. One in three (g % 3 == 2) is static and named with the "s_" prefix: 8 of the
// 24.
void ElfGenerator::global_variables(const UnitTypes& t, const std::string& tag) {
    const std::uint32_t types[] = {t.int_t,   t.record_t, t.int16,    t.node_ptr, t.char32, t.point8,
                                   t.ulong,   t.node16,   t.uint8_256, t.float_t,  t.size,   t.record4,
                                   t.short_t, t.point,    t.record_ptr, t.double_t, t.int4x8, t.volatile_ushort};
    constexpr unsigned type_count = sizeof types / sizeof types[0];
    for (unsigned g = 0; g < globals_per_unit; ++g) {
        const bool external = g % 3 != 2;
        const std::string name = (external ? "g_" : "s_") + tag + numbered("_var_", g, 2);
        d.entry(A_GLOBAL).string(name).data1(1);
        d.info.be16(static_cast<std::uint16_t>(60 + g));
        d.flag(external ? 1 : 0).ref(types[g % type_count]).block1(testing::op_addr(data));
        data += 16 + 8 * random.below(32);
    }
}

// Four ranges that tile [lo, hi) with no gaps: r15 + 0 for 2 bytes, r15 + 4 for 4 bytes, r14 + 16
// for the body, and r15 + 4 for the last 4 bytes. The ranges stay in order only while the function
// spans at least 10 bytes. Returns the list's offset in ".debug_loc".
std::uint32_t ElfGenerator::frame_base_list(const FunctionPlan& plan, std::uint32_t unit_low_pc) {
    const std::uint32_t at = static_cast<std::uint32_t>(d.loc_offset());
    const std::uint32_t lo = plan.low_pc - unit_low_pc;
    const std::uint32_t hi = plan.high_pc - unit_low_pc;
    // An SLEB128 of 0 is the single byte 0, so this expression needs no expression() call.
    loc_entry(lo, lo + 2, {DW_OP_breg15, 0});
    loc_entry(lo + 2, lo + 6, expression({DW_OP_breg15}, 4));
    loc_entry(lo + 6, hi - 4, expression({DW_OP_breg14}, 16));
    loc_entry(hi - 4, hi, expression({DW_OP_breg15}, 4));
    d.loc_end();
    return at;
}

// Nothing covers the first 6 bytes. From lo + 6 to the midpoint the value lives in one of reg8 to
// reg13, and from there to the end at frame base + offset.
std::uint32_t ElfGenerator::variable_list(const FunctionPlan& plan, std::uint32_t unit_low_pc, std::int32_t offset) {
    const std::uint32_t at = static_cast<std::uint32_t>(d.loc_offset());
    const std::uint32_t lo = plan.low_pc - unit_low_pc;
    const std::uint32_t mid = lo + (plan.high_pc - plan.low_pc) / 2;
    // below(6) yields 0 to 5, added to reg0 + 8.
    loc_entry(lo + 6, mid, {static_cast<std::uint8_t>(DW_OP_reg0 + 8 + random.below(6))});
    loc_entry(mid, plan.high_pc - unit_low_pc, expression({DW_OP_fbreg}, offset));
    d.loc_end();
    return at;
}

// Writes count locals in the function's scope. The decl lines start two past the function's first
// line.
void ElfGenerator::local_variables(const UnitTypes& t, unsigned count, std::uint32_t unit_low_pc,
                                   const FunctionPlan& plan) {
    const auto scalars = t.scalars();
    for (unsigned v = 0; v < count; ++v) {
        const std::string name = numbered("local_", v, 2);
        // Locals 3 and 5 have fixed types. The conditional skips the random draw for them, so
        // their types use no value from the stream.
        const std::uint32_t type = v == 3 ? t.record_t : v == 5 ? t.char32 : scalars[random.below(scalars.size())];
        // Each local gets its own 4-byte slot: local 0 at -8, local 3 at -20.
        const std::int32_t frame_offset = -8 - 4 * static_cast<std::int32_t>(v);
        // Shape 0 (1 in 8) is a location list, shapes 1–2 are a register from reg1 to reg14, and
        // shapes 3–7 are on the frame.
        const std::uint32_t shape = random.below(8);
        const bool as_list = shape == 0;
        d.entry(as_list ? A_LOCAL_LIST : A_LOCAL).string(name).data1(1);
        d.info.be16(static_cast<std::uint16_t>(plan.first_line + 2 + v));
        d.ref(type);
        if (as_list)
            d.data4(variable_list(plan, unit_low_pc, frame_offset));
        else if (shape <= 2)
            d.block1({static_cast<std::uint8_t>(DW_OP_reg0 + 1 + random.below(14))});
        else
            d.block1(testing::op_fbreg(frame_offset));
    }
}

// Writes one subprogram entry with its children, which are closed by the final null entry. Indices
// 4 and 9 of each unit take a frame-base list. Indices 3, 7 and 11 are not external. Every
// function is prototyped.
void ElfGenerator::function(const UnitTypes& t, const std::string& name, unsigned index, const FunctionPlan& plan,
                            std::uint32_t unit_low_pc) {
    const bool frame_list = index % 5 == 4;
    d.entry(frame_list ? A_FUNC_LIST : A_FUNC).data1(1);
    d.info.be16(static_cast<std::uint16_t>(plan.first_line));
    const std::uint32_t returns[] = {t.int_t, t.char_ptr, t.ulong, t.record_ptr, t.short_t, t.node_ptr};
    // The values follow A_FUNC's order: name, external, prototyped, type. The return type cycles
    // through six types by index.
    d.string(name).flag(index % 4 != 3 ? 1 : 0).flag(1).ref(returns[index % 6]);
    d.addr(plan.low_pc).addr(plan.high_pc);
    if (frame_list)
        d.data4(frame_base_list(plan, unit_low_pc));
    else
        d.block1({DW_OP_breg15, 0});

    const auto scalars = t.scalars();
    // One to four parameters. The first two go in r4 and r5, and the rest at frame base + 8 and +
    // 12.
    const unsigned parameters = 1 + random.below(4);
    for (unsigned p = 0; p < parameters; ++p) {
        d.entry(A_PARAM).string(numbered("arg_", p, 1)).data1(1);
        d.info.be16(static_cast<std::uint16_t>(plan.first_line));
        // The second parameter is always a record pointer, and it draws no random value.
        d.ref(p == 1 ? t.record_ptr : scalars[random.below(scalars.size())]);
        if (p < 2)
            d.block1(testing::op_reg(4 + p));
        else
            d.block1(testing::op_fbreg(4 * static_cast<std::int32_t>(p)));
    }
    local_variables(t, 3 + random.below(6), unit_low_pc, plan);
    // Functions 0, 3, 6 and 9 get a block that spans the body minus 8 bytes at each end.
    if (index % 3 == 0) {
        d.entry(A_BLOCK).addr(plan.low_pc + 8).addr(plan.high_pc - 8);
        d.entry(A_LOCAL).string("inner").data1(1);
        d.info.be16(static_cast<std::uint16_t>(plan.first_line + 12));
        d.ref(t.int_t).block1(testing::op_fbreg(-64));
        d.null_entry();
    }
    // Only functions 1, 5 and 9 get an external entry label, 4 bytes in.
    if (index % 4 == 1) d.entry(A_LABEL).flag(1).string(name + "_entry").addr(plan.low_pc + 4);
    // Every function gets a compiler label 6 bytes before its end.
    d.entry(A_LABEL_LOCAL).string(numbered("L", index, 3)).addr(plan.high_pc - 6);
    d.null_entry();
}

// Special opcode for a row `line_step` lines (0 to 14) and `address_step`
// halfwords (0 to 14) on: this unit's line_base is -1 and its
// minimum_instruction_length 2.
std::uint8_t special_opcode(std::uint32_t line_step, std::uint32_t address_step) {
    // Step 1 line and 1 halfword gives 10 + 1 + 1 + 16 = 28. A reader recovers 18 / 16 = 1
    // halfword and -1 + 18 % 16 = 1 line. The largest, 14 lines and 14 halfwords, gives 249, still
    // within a byte.
    return static_cast<std::uint8_t>(opcode_base + line_step + 1 + address_step * line_range);
}

// Rows of one function from its low_pc on, mostly special opcodes with the
// other ways of moving on mixed in and now and then a few rows in a header
// (inlined code). Sets the function's high_pc after its last row.
void ElfGenerator::function_rows(LineUnitBuilder& unit, FunctionPlan& plan) {
    // The line register starts at 1, hence first_line - 1. The copy emits the first row at low_pc.
    unit.set_address(plan.low_pc).set_file(1);
    unit.advance_line(static_cast<std::int64_t>(plan.first_line) - 1).copy();
    std::uint32_t address = plan.low_pc;
    std::uint32_t line = plan.first_line;
    for (unsigned r = 0; r < plan.rows; ++r) {
        // Cases 0 to 4 each come up 1 time in 64; the default covers the other 59.
        switch (random.below(64)) {
            // The header detour writes five rows over 5 halfwords (10 bytes) and returns the line
            // register to `line` unchanged.
            case 0: {
                const std::uint32_t header_line = 10 + random.below(80);
                unit.set_file(2 + random.below(2)).advance_line(std::int64_t{header_line} - line);
                for (unsigned i = 0; i < 4; ++i) unit.special(special_opcode(1, 1));
                unit.set_file(1).advance_line(std::int64_t{line} - (header_line + 4));
                unit.special(special_opcode(0, 1));
                address += 5 * 2;
                break;
            }
            case 1: {
                const std::uint32_t back = random.below(6);
                // Adds a row at the same address, on an earlier line.
                unit.advance_line(-std::int64_t{back}).copy();
                line -= back;
                break;
            }
            case 2:
                // Advances the address but emits no row.
                unit.const_add_pc();  // special opcode 255's address step: 15 halfwords
                address += 30;
                break;
            // fixed_advance_pc takes bytes, not halfwords, because DWARF does not scale its
            // operand; it advances 2 to 80 bytes.
            case 3: {
                const std::uint32_t bytes = 2 * (1 + random.below(40));
                unit.fixed_advance_pc(static_cast<std::uint16_t>(bytes)).copy();
                address += bytes;
                break;
            }
            // advance_pc is scaled by the minimum instruction length, so 1 to 60 halfwords is 2 to
            // 120 bytes.
            case 4: {
                const std::uint32_t halfwords = 1 + random.below(60);
                unit.advance_pc(halfwords).set_column(random.below(40)).copy();
                address += 2 * halfwords;
                break;
            }
            default: {
                // Several rows for one line now and then, as for the
                // instructions of one statement.
                const std::uint32_t line_step = random.below(8) < 3 ? 0 : 1 + random.below(2);
                const std::uint32_t address_step = 1 + random.below(5);
                unit.special(special_opcode(line_step, address_step));
                line += line_step;
                address += 2 * address_step;
                break;
            }
        }
    }
    // Ends the sequence 4 bytes past the last row, which is where high_pc is placed next.
    unit.advance_pc(2).end_sequence();
    plan.high_pc = address + 4;
}

// The builder's line_range and opcode_base must match the constants special_opcode() uses.
// Functions are laid out back to back: each starts at the previous one's high_pc.
void ElfGenerator::line_program(const std::string& tag, std::vector<FunctionPlan>& plans) {
    LineUnitBuilder unit;
    unit.line_range = line_range;
    unit.opcode_base = opcode_base;
    unit.include_directories = {"C:\\project\\src", "C:\\project\\include"};
    unit.file("unit_" + tag + ".c", 1, 0, 0).file("common.h", 2, 0, 0).file("unit_" + tag + ".h", 2, 0, 0);
    for (FunctionPlan& plan : plans) {
        plan.low_pc = code;
        function_rows(unit, plan);
        code = plan.high_pc;
    }
    line.append(unit.build());
}

// Records where this unit's abbreviation table and line program begin before writing either. Those
// two offsets feed begin_unit() and DW_AT_stmt_list.
void ElfGenerator::unit(unsigned index) {
    const std::string tag = numbered("", index, 5);
    const std::uint32_t abbrev_offset = static_cast<std::uint32_t>(d.abbrev.size());
    const std::uint32_t line_offset = static_cast<std::uint32_t>(line.size());
    declare_abbrevs(d);

    // The rows come first: they give the functions their sizes.
    std::vector<FunctionPlan> plans(functions_per_unit);
    std::uint32_t first_line = 100;
    for (FunctionPlan& plan : plans) {
        // 300 to 899 rows per function.
        plan.rows = 300 + random.below(600);
        plan.first_line = first_line;
        first_line += plan.rows + 20;
    }
    const std::uint32_t unit_low_pc = code;
    line_program(tag, plans);

    d.begin_unit(abbrev_offset);
    d.entry(A_UNIT).string("C:\\project\\src\\unit_" + tag + ".c").string("SH C/C++ Compiler V.9.04.00.000");
    // Language 1 is DW_LANG_C89; the values follow A_UNIT's attribute order.
    d.string("C:\\project\\build").data1(1).addr(unit_low_pc).addr(code).data4(line_offset);
    const UnitTypes types = unit_types(tag);
    global_variables(types, tag);
    for (unsigned f = 0; f < functions_per_unit; ++f)
        function(types, "unit_" + tag + numbered("_function_", f, 2), f, plans[f], unit_low_pc);
    // Closes the unit's children.
    d.null_entry();
    d.end_unit();
}

}  // namespace

std::string generate_elf(unsigned scale, bool dwarf2_loc_lengths) {
    ElfGenerator g;
    g.loc_length_bytes = dwarf2_loc_lengths ? 2 : 1;
    // A scale of 0 writes no units, leaving the debug sections empty and ".text" zero-sized.
    const unsigned units = units_per_scale * scale;
    for (unsigned u = 0; u < units; ++u) g.unit(u);

    testing::ElfBuilder elf;
    testing::ElfSectionSpec& text = elf.add_section(".text", {});
    // The section type and flags let readers map addresses to code without any actual code bytes.
    text.sh_type = 8;     // SHT_NOBITS: the code itself is not needed
    text.sh_flags = 6;    // SHF_ALLOC | SHF_EXECINSTR
    text.sh_addr = code_base;
    text.sh_size = g.code - code_base;
    // Moves the builders' bytes out, so g must not be used to write more after this.
    elf.add_section(".debug_abbrev", std::move(g.d.abbrev.bytes));
    elf.add_section(".debug_info", std::move(g.d.info.bytes));
    elf.add_section(".debug_line", std::move(g.line.bytes));
    elf.add_section(".debug_loc", std::move(g.d.loc.bytes));
    const std::vector<std::uint8_t> bytes = elf.build();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace kestrix::bench
