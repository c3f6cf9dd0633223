// The standard-DWARF module of the benchmark: a 32-bit little-endian ARM
// (Cortex-M, Thumb) executable with DWARF 4 in the shape GCC writes with
// -gdwarf-4 and -ffunction-sections, for timing the standard reading ("-g")
// on what it is meant for. Every compilation unit has its own abbreviation
// table; names go through DW_FORM_strp into one ".debug_str" shared by all
// units, with every text once (the type, member and producer names repeat
// across units, as in a linker-merged string table), the parameters'
// names of three characters or less inline, as GCC writes such short
// names; types are DW_FORM_ref4
// references; stmt_list and location lists DW_FORM_sec_offset; locations
// exprloc; high_pc a data4 length. Types: base, pointer, const, volatile,
// typedef, arrays with subranges bounded by DW_AT_upper_bound, structures,
// a self-referencing list node, a union, an enumeration, a function pointer,
// bit fields both as GCC writes them for DWARF 4 (byte_size, bit_offset,
// data_member_location) and as Clang does (DW_AT_data_bit_offset); member
// offsets as constants. Globals (some declared first and then defined by
// DW_AT_specification) and statics at DW_OP_addr; functions with
// DW_OP_call_frame_cfa frame bases, parameters and locals on the frame, in
// registers or in ".debug_loc" lists (every third function, as optimised
// code has them), a lexical block with a local; and a version 4
// ".debug_line" program over four files, one sequence per function.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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

// Codes the DWARF tables of the converter do not name.
constexpr std::uint32_t DW_LANG_C99 = 0x0c;
constexpr std::uint32_t DW_AT_GNU_all_call_sites = 0x2117;  // GCC's extension, skipped by readers
constexpr std::uint8_t arm_sp = 13;                          // DWARF register number of r13
constexpr std::uint16_t EM_ARM = 40;

enum : std::uint32_t {
    S_UNIT = 1,
    S_BASE,
    S_POINTER,
    S_CONST,
    S_VOLATILE,
    S_TYPEDEF,
    S_ARRAY,
    S_SUBRANGE,
    S_STRUCT,
    S_UNION,
    S_MEMBER,
    S_BITFIELD_GCC,    // byte_size, bit_size, bit_offset, data_member_location
    S_BITFIELD,        // bit_size, data_bit_offset
    S_ENUM,
    S_ENUMERATOR,
    S_SUBROUTINE,      // function type (children: its parameter types)
    S_ARGUMENT_TYPE,   // a parameter type of a function type
    S_GLOBAL,          // external definition
    S_STATIC,          // file-local definition
    S_DECLARATION,     // extern declaration
    S_DEFINITION,      // definition of a declaration
    S_FUNC,            // external function
    S_FUNC_STATIC,     // file-local function
    S_PARAM,           // short name inline, location on the frame or in a register
    S_PARAM_LIST,      // short name inline, location list
    S_LOCAL,           // name in ".debug_str", location expression
    S_LOCAL_LIST,      // name in ".debug_str", location list
    S_BLOCK,
};

void declare_abbrevs(DwarfBuilder& d) {
    d.declare(S_UNIT, DW_TAG_compile_unit, true,
              {{DW_AT_producer, DW_FORM_strp}, {DW_AT_language, DW_FORM_data1}, {DW_AT_name, DW_FORM_strp},
               {DW_AT_comp_dir, DW_FORM_strp}, {DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_data4},
               {DW_AT_stmt_list, DW_FORM_sec_offset}});
    d.declare(S_BASE, DW_TAG_base_type, false,
              {{DW_AT_byte_size, DW_FORM_data1}, {DW_AT_encoding, DW_FORM_data1}, {DW_AT_name, DW_FORM_strp}});
    d.declare(S_POINTER, DW_TAG_pointer_type, false, {{DW_AT_byte_size, DW_FORM_data1}, {DW_AT_type, DW_FORM_ref4}});
    d.declare(S_CONST, DW_TAG_const_type, false, {{DW_AT_type, DW_FORM_ref4}});
    d.declare(S_VOLATILE, DW_TAG_volatile_type, false, {{DW_AT_type, DW_FORM_ref4}});
    d.declare(S_TYPEDEF, DW_TAG_typedef, false,
              {{DW_AT_name, DW_FORM_strp}, {DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data1},
               {DW_AT_decl_column, DW_FORM_data1}, {DW_AT_type, DW_FORM_ref4}});
    d.declare(S_ARRAY, DW_TAG_array_type, true, {{DW_AT_type, DW_FORM_ref4}, {DW_AT_sibling, DW_FORM_ref4}});
    d.declare(S_SUBRANGE, DW_TAG_subrange_type, false, {{DW_AT_type, DW_FORM_ref4}, {DW_AT_upper_bound, DW_FORM_data2}});
    const std::vector<testing::AttributeSpec> aggregate = {
        {DW_AT_name, DW_FORM_strp},       {DW_AT_byte_size, DW_FORM_data2},   {DW_AT_decl_file, DW_FORM_data1},
        {DW_AT_decl_line, DW_FORM_data1}, {DW_AT_decl_column, DW_FORM_data1}, {DW_AT_sibling, DW_FORM_ref4}};
    d.declare(S_STRUCT, DW_TAG_structure_type, true, aggregate);
    d.declare(S_UNION, DW_TAG_union_type, true, aggregate);
    d.declare(S_MEMBER, DW_TAG_member, false,
              {{DW_AT_name, DW_FORM_strp}, {DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data1},
               {DW_AT_decl_column, DW_FORM_data1}, {DW_AT_type, DW_FORM_ref4},
               {DW_AT_data_member_location, DW_FORM_data2}});
    d.declare(S_BITFIELD_GCC, DW_TAG_member, false,
              {{DW_AT_name, DW_FORM_strp}, {DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data1},
               {DW_AT_decl_column, DW_FORM_data1}, {DW_AT_type, DW_FORM_ref4}, {DW_AT_byte_size, DW_FORM_data1},
               {DW_AT_bit_size, DW_FORM_data1}, {DW_AT_bit_offset, DW_FORM_data1},
               {DW_AT_data_member_location, DW_FORM_data2}});
    d.declare(S_BITFIELD, DW_TAG_member, false,
              {{DW_AT_name, DW_FORM_strp}, {DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data1},
               {DW_AT_decl_column, DW_FORM_data1}, {DW_AT_type, DW_FORM_ref4}, {DW_AT_bit_size, DW_FORM_data1},
               {DW_AT_data_bit_offset, DW_FORM_data2}});
    d.declare(S_ENUM, DW_TAG_enumeration_type, true,
              {{DW_AT_name, DW_FORM_strp}, {DW_AT_encoding, DW_FORM_data1}, {DW_AT_byte_size, DW_FORM_data1},
               {DW_AT_type, DW_FORM_ref4}, {DW_AT_decl_file, DW_FORM_data1}, {DW_AT_decl_line, DW_FORM_data1},
               {DW_AT_decl_column, DW_FORM_data1}, {DW_AT_sibling, DW_FORM_ref4}});
    d.declare(S_ENUMERATOR, DW_TAG_enumerator, false, {{DW_AT_name, DW_FORM_strp}, {DW_AT_const_value, DW_FORM_data1}});
    d.declare(S_SUBROUTINE, DW_TAG_subroutine_type, true,
              {{DW_AT_prototyped, DW_FORM_flag_present}, {DW_AT_sibling, DW_FORM_ref4}});
    d.declare(S_ARGUMENT_TYPE, DW_TAG_formal_parameter, false, {{DW_AT_type, DW_FORM_ref4}});
    const std::vector<testing::AttributeSpec> head = {{DW_AT_name, DW_FORM_strp},
                                                      {DW_AT_decl_file, DW_FORM_data1},
                                                      {DW_AT_decl_line, DW_FORM_data2},
                                                      {DW_AT_decl_column, DW_FORM_data1},
                                                      {DW_AT_type, DW_FORM_ref4}};
    auto with = [](std::vector<testing::AttributeSpec> specs, std::vector<testing::AttributeSpec> more) {
        specs.insert(specs.end(), more.begin(), more.end());
        return specs;
    };
    d.declare(S_GLOBAL, DW_TAG_variable, false,
              with(head, {{DW_AT_external, DW_FORM_flag_present}, {DW_AT_location, DW_FORM_exprloc}}));
    d.declare(S_STATIC, DW_TAG_variable, false, with(head, {{DW_AT_location, DW_FORM_exprloc}}));
    d.declare(S_DECLARATION, DW_TAG_variable, false,
              with(head, {{DW_AT_external, DW_FORM_flag_present}, {DW_AT_declaration, DW_FORM_flag_present}}));
    d.declare(S_DEFINITION, DW_TAG_variable, false,
              {{DW_AT_specification, DW_FORM_ref4}, {DW_AT_location, DW_FORM_exprloc}});
    const std::vector<testing::AttributeSpec> function = {
        {DW_AT_name, DW_FORM_strp},          {DW_AT_decl_file, DW_FORM_data1},
        {DW_AT_decl_line, DW_FORM_data2},    {DW_AT_decl_column, DW_FORM_data1},
        {DW_AT_prototyped, DW_FORM_flag_present}, {DW_AT_type, DW_FORM_ref4},
        {DW_AT_low_pc, DW_FORM_addr},        {DW_AT_high_pc, DW_FORM_data4},
        {DW_AT_frame_base, DW_FORM_exprloc}, {DW_AT_GNU_all_call_sites, DW_FORM_flag_present},
        {DW_AT_sibling, DW_FORM_ref4}};
    d.declare(S_FUNC, DW_TAG_subprogram, true, with({{DW_AT_external, DW_FORM_flag_present}}, function));
    d.declare(S_FUNC_STATIC, DW_TAG_subprogram, true, function);
    const std::vector<testing::AttributeSpec> short_head = {{DW_AT_name, DW_FORM_string},
                                                            {DW_AT_decl_file, DW_FORM_data1},
                                                            {DW_AT_decl_line, DW_FORM_data2},
                                                            {DW_AT_decl_column, DW_FORM_data1},
                                                            {DW_AT_type, DW_FORM_ref4}};
    d.declare(S_PARAM, DW_TAG_formal_parameter, false, with(short_head, {{DW_AT_location, DW_FORM_exprloc}}));
    d.declare(S_PARAM_LIST, DW_TAG_formal_parameter, false, with(short_head, {{DW_AT_location, DW_FORM_sec_offset}}));
    d.declare(S_LOCAL, DW_TAG_variable, false, with(head, {{DW_AT_location, DW_FORM_exprloc}}));
    d.declare(S_LOCAL_LIST, DW_TAG_variable, false, with(head, {{DW_AT_location, DW_FORM_sec_offset}}));
    d.declare(S_BLOCK, DW_TAG_lexical_block, true, {{DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_data4}});
    d.end_abbrevs();
}



// Sizes of one unit and the target's layout.
constexpr unsigned units_per_scale = 1800;
constexpr unsigned functions_per_unit = 20;
constexpr unsigned globals_per_unit = 24;
constexpr std::uint32_t code_base = 0x08000000;  // Cortex-M flash
constexpr std::uint32_t data_base = 0x20000000;  // Cortex-M SRAM
// GCC's line-program header for Thumb code: instructions of 2 bytes.
constexpr std::uint8_t min_instruction_length = 2;
constexpr std::int8_t line_base = -5;
constexpr std::uint8_t line_range = 14;
constexpr std::uint8_t opcode_base = 13;
// Files of each unit's line program: the unit's source, its header and two
// headers that all units share.
constexpr unsigned file_source = 1, file_header = 2, file_common = 3, file_config = 4;

// The type entries of one unit, by what they are.
struct UnitTypes {
    std::uint32_t char_t = 0, uchar = 0, short_t = 0, ushort = 0, int_t = 0, uint = 0, long_t = 0, ulong = 0,
                  llong = 0, float_t = 0, double_t = 0, bool_t = 0, sizetype = 0;
    std::uint32_t char_ptr = 0, const_char_ptr = 0, int_ptr = 0, volatile_uint = 0;
    std::uint32_t uint8 = 0, uint16 = 0, uint32 = 0, int32 = 0, size = 0;
    std::uint32_t colour = 0, point = 0, node = 0, node_ptr = 0, value = 0, handler_ptr = 0, record = 0,
                  record_t = 0, record_ptr = 0, const_record_ptr = 0;
    std::uint32_t int16 = 0, char32 = 0, int4x8 = 0, point8 = 0, node16 = 0, uint8_256 = 0, record4 = 0;

    // The scalar and pointer types that locals and parameters take.
    std::vector<std::uint32_t> scalars() const {
        return {int_t, uint, char_t, uint8, short_t, uint16, long_t, uint32, char_ptr, int_ptr, float_t, node_ptr,
                colour, size, bool_t, int32};
    }
};

// One function's place in the code and its lines in the unit's source.
struct FunctionPlan {
    std::uint32_t low_pc = 0;
    std::uint32_t high_pc = 0;
    std::uint32_t first_line = 0;
    unsigned rows = 0;
};

struct StandardGenerator {
    DwarfBuilder d;
    ByteWriter line;
    // Every text of ".debug_str" once, as a linker merges the string
    // sections of the objects.
    std::unordered_map<std::string, std::uint32_t> strings;
    Random random{0x6C078965};
    std::uint32_t code = code_base;
    std::uint32_t data = data_base;

    StandardGenerator() {
        d.little_endian();
        d.version = 4;
        line.little_endian = true;
    }

    std::uint32_t offset() const { return static_cast<std::uint32_t>(d.entry_offset()); }

    // A DW_FORM_strp value: the offset of the text in ".debug_str".
    void strp(const std::string& text) {
        auto [it, added] = strings.try_emplace(text, static_cast<std::uint32_t>(d.str.size()));
        if (added) d.str.cstring(text);
        d.info.number(it->second, 4);
    }
    // A DW_AT_sibling value, filled in by end_sibling once the entry's
    // children are written.
    std::size_t sibling() { return d.ref_placeholder(); }
    void end_sibling(std::size_t at) {
        d.info.patch_u32(at, static_cast<std::uint32_t>(d.entry_offset() - d.unit_offset()));
    }
    void ref(std::uint32_t type) { d.ref4(type); }
    void declared_at(unsigned file, unsigned decl_line, unsigned column) {
        d.data1(static_cast<std::uint8_t>(file)).data1(static_cast<std::uint8_t>(decl_line)).data1(
            static_cast<std::uint8_t>(column));
    }

    std::uint32_t base(const char* name, std::uint8_t encoding, std::uint8_t size) {
        const std::uint32_t at = offset();
        d.entry(S_BASE).data1(size).data1(encoding);
        strp(name);
        return at;
    }
    std::uint32_t derived(std::uint32_t code_of, std::uint32_t type) {
        const std::uint32_t at = offset();
        d.entry(code_of);
        if (code_of == S_POINTER) d.data1(4);
        ref(type);
        return at;
    }
    std::uint32_t type_name(const std::string& name, std::uint32_t type, unsigned file, unsigned decl_line) {
        const std::uint32_t at = offset();
        d.entry(S_TYPEDEF);
        strp(name);
        declared_at(file, decl_line, 13);
        ref(type);
        return at;
    }
    std::uint32_t array(const UnitTypes& t, std::uint32_t element, std::initializer_list<unsigned> counts) {
        const std::uint32_t at = offset();
        d.entry(S_ARRAY);
        ref(element);
        const std::size_t next = sibling();
        for (unsigned count : counts) {
            d.entry(S_SUBRANGE);
            ref(t.sizetype);
            d.data2(static_cast<std::uint16_t>(count - 1));
        }
        d.null_entry();
        end_sibling(next);
        return at;
    }
    // A structure or union header; returns its offset and where its
    // sibling goes.
    std::pair<std::uint32_t, std::size_t> aggregate(std::uint32_t code_of, const std::string& name, unsigned size,
                                                    unsigned decl_line) {
        const std::uint32_t at = offset();
        d.entry(code_of);
        strp(name);
        d.data2(static_cast<std::uint16_t>(size));
        declared_at(file_header, decl_line, 8);
        return {at, sibling()};
    }
    void member(const char* name, std::uint32_t type, unsigned at, unsigned decl_line) {
        d.entry(S_MEMBER);
        strp(name);
        declared_at(file_header, decl_line, 9);
        ref(type);
        d.data2(static_cast<std::uint16_t>(at));
    }
    // A bit field as GCC writes it for DWARF 4: the storage unit's size and
    // offset, and the field's offset from the unit's most significant bit.
    void gcc_bit_field(const char* name, std::uint32_t type, unsigned bits, unsigned lsb, unsigned at,
                       unsigned decl_line) {
        d.entry(S_BITFIELD_GCC);
        strp(name);
        declared_at(file_header, decl_line, 14);
        ref(type);
        d.data1(4).data1(static_cast<std::uint8_t>(bits)).data1(static_cast<std::uint8_t>(32 - lsb - bits));
        d.data2(static_cast<std::uint16_t>(at));
    }
    // The same as Clang writes it: the field's first bit from the start of
    // the structure.
    void bit_field(const char* name, std::uint32_t type, unsigned bits, unsigned data_bit_offset, unsigned decl_line) {
        d.entry(S_BITFIELD);
        strp(name);
        declared_at(file_header, decl_line, 14);
        ref(type);
        d.data1(static_cast<std::uint8_t>(bits)).data2(static_cast<std::uint16_t>(data_bit_offset));
    }

    // ".debug_loc" as DWARF 2 to 4 define it: offsets from the unit's base
    // address, a two-byte expression length, two zeros at the end.
    void loc_entry(std::uint32_t begin, std::uint32_t end, const std::vector<std::uint8_t>& expr) {
        d.loc.number(begin, 4).number(end, 4).number(expr.size(), 2).append(expr);
    }

    UnitTypes unit_types(const std::string& tag);
    void global_variables(const UnitTypes& t, const std::string& tag);
    void function(const UnitTypes& t, const std::string& name, unsigned index, const FunctionPlan& plan,
                  std::uint32_t unit_low_pc);
    std::uint32_t register_list(const FunctionPlan& plan, std::uint32_t unit_low_pc, unsigned reg,
                                std::int32_t frame_offset);
    void line_program(const std::string& tag, std::vector<FunctionPlan>& plans);
    void function_rows(LineUnitBuilder& unit, FunctionPlan& plan);
    void unit(unsigned index);
};

std::vector<std::uint8_t> op_addr(std::uint32_t address) {
    ByteWriter w;
    w.little_endian = true;
    w.u8(DW_OP_addr).number(address, 4);
    return w.bytes;
}

std::vector<std::uint8_t> op_breg_sp(std::int32_t offset) {
    ByteWriter w;
    w.u8(static_cast<std::uint8_t>(DW_OP_breg0 + arm_sp)).sleb(offset);
    return w.bytes;
}

UnitTypes StandardGenerator::unit_types(const std::string& tag) {
    UnitTypes t;
    t.char_t = base("char", DW_ATE_unsigned_char, 1);  // char is unsigned on ARM
    t.uchar = base("unsigned char", DW_ATE_unsigned_char, 1);
    t.short_t = base("short int", DW_ATE_signed, 2);
    t.ushort = base("short unsigned int", DW_ATE_unsigned, 2);
    t.int_t = base("int", DW_ATE_signed, 4);
    t.uint = base("unsigned int", DW_ATE_unsigned, 4);
    t.sizetype = t.uint;
    t.long_t = base("long int", DW_ATE_signed, 4);
    t.ulong = base("long unsigned int", DW_ATE_unsigned, 4);
    t.llong = base("long long int", DW_ATE_signed, 8);
    t.float_t = base("float", DW_ATE_float, 4);
    t.double_t = base("double", DW_ATE_float, 8);
    t.bool_t = base("_Bool", DW_ATE_boolean, 1);

    t.char_ptr = derived(S_POINTER, t.char_t);
    t.const_char_ptr = derived(S_POINTER, derived(S_CONST, t.char_t));
    t.int_ptr = derived(S_POINTER, t.int_t);
    t.volatile_uint = derived(S_VOLATILE, t.uint);
    t.uint8 = type_name("uint8_t", t.uchar, file_common, 24);
    t.uint16 = type_name("uint16_t", t.ushort, file_common, 36);
    t.uint32 = type_name("uint32_t", t.ulong, file_common, 48);
    t.int32 = type_name("int32_t", t.long_t, file_common, 46);
    t.size = type_name("size_t", t.uint, file_config, 214);

    {
        t.colour = offset();
        d.entry(S_ENUM);
        strp("colour");
        d.data1(DW_ATE_unsigned).data1(1);
        ref(t.uchar);
        declared_at(file_common, 60, 6);
        const std::size_t next = sibling();
        const char* names[] = {"COLOUR_RED", "COLOUR_GREEN", "COLOUR_BLUE", "COLOUR_ALPHA", "COLOUR_COUNT"};
        std::uint8_t value = 0;
        for (const char* name : names) {
            d.entry(S_ENUMERATOR);
            strp(name);
            d.data1(value);
            value = static_cast<std::uint8_t>(value == 0 ? 5 : value + 1);
        }
        d.null_entry();
        end_sibling(next);
    }

    auto [point, point_next] = aggregate(S_STRUCT, "point_" + tag, 4, 20);
    t.point = point;
    member("x", t.short_t, 0, 21);
    member("y", t.short_t, 2, 22);
    d.null_entry();
    end_sibling(point_next);

    // A list node that points to its own type (GCC writes the pointer after
    // the structure and refers forward to it).
    auto [node, node_next] = aggregate(S_STRUCT, "node_" + tag, 28, 25);
    t.node = node;
    member("value", t.int_t, 0, 26);
    d.entry(S_MEMBER);
    strp("next");
    declared_at(file_header, 27, 9);
    const std::size_t next_type = d.ref_placeholder();
    d.data2(4);
    d.entry(S_MEMBER);
    strp("prev");
    declared_at(file_header, 28, 9);
    const std::size_t prev_type = d.ref_placeholder();
    d.data2(8);
    gcc_bit_field("kind", t.uint, 3, 0, 12, 29);
    gcc_bit_field("mode", t.uint, 5, 3, 12, 30);
    const std::uint32_t char12 = array(t, t.char_t, {12});
    member("name", char12, 13, 31);
    d.null_entry();
    end_sibling(node_next);
    t.node_ptr = derived(S_POINTER, t.node);
    for (std::size_t at : {next_type, prev_type})
        d.info.patch_u32(at, static_cast<std::uint32_t>(t.node_ptr - d.unit_offset()));

    auto [value, value_next] = aggregate(S_UNION, "value_" + tag, 4, 35);
    t.value = value;
    member("word", t.int_t, 0, 36);
    member("real", t.float_t, 0, 37);
    member("bytes", array(t, t.uchar, {4}), 0, 38);
    d.null_entry();
    end_sibling(value_next);

    t.int4x8 = array(t, t.int_t, {4, 8});
    // struct record *, for the handler's parameter: written before the
    // structure, completed once it stands.
    t.record_ptr = offset();
    d.entry(S_POINTER).data1(4);
    const std::size_t record_target = d.ref_placeholder();
    {
        t.handler_ptr = offset();
        d.entry(S_POINTER).data1(4);
        const std::size_t handler_target = d.ref_placeholder();
        const std::uint32_t handler = offset();
        d.entry(S_SUBROUTINE);
        const std::size_t next = sibling();
        d.entry(S_ARGUMENT_TYPE);
        ref(t.record_ptr);
        d.entry(S_ARGUMENT_TYPE);
        ref(t.int_t);
        d.null_entry();
        end_sibling(next);
        d.info.patch_u32(handler_target, static_cast<std::uint32_t>(handler - d.unit_offset()));
    }
    auto [record, record_next] = aggregate(S_STRUCT, "record_" + tag, 192, 40);
    t.record = record;
    member("origin", t.point, 0, 41);
    member("extent", t.point, 4, 42);
    member("id", t.int32, 8, 43);
    member("mask", t.uint32, 12, 44);
    member("scale", t.double_t, 16, 45);
    member("label", t.const_char_ptr, 24, 46);
    member("table", t.int4x8, 28, 47);
    member("value", t.value, 156, 48);
    member("status", t.volatile_uint, 160, 49);
    member("owner", t.node_ptr, 164, 50);
    member("colour", t.colour, 168, 51);
    bit_field("ready", t.uint, 1, 169 * 8, 52);
    bit_field("level", t.uint, 4, 169 * 8 + 1, 53);
    bit_field("wide", t.uint, 17, 170 * 8, 54);
    member("handler", t.handler_ptr, 176, 55);
    member("count", t.size, 180, 56);
    member("total", t.llong, 184, 57);
    d.null_entry();
    end_sibling(record_next);
    d.info.patch_u32(record_target, static_cast<std::uint32_t>(t.record - d.unit_offset()));

    t.record_t = type_name("record_t", t.record, file_header, 58);
    t.const_record_ptr = derived(S_POINTER, derived(S_CONST, t.record_t));
    t.int16 = array(t, t.int_t, {16});
    t.char32 = array(t, t.char_t, {32});
    t.point8 = array(t, t.point, {8});
    t.node16 = array(t, t.node, {16});
    t.uint8_256 = array(t, t.uint8, {256});
    t.record4 = array(t, t.record_t, {4});
    return t;
}

void StandardGenerator::global_variables(const UnitTypes& t, const std::string& tag) {
    const std::uint32_t types[] = {t.int_t,   t.record_t, t.int16,      t.node_ptr,       t.char32, t.point8,
                                   t.uint32,  t.node16,   t.uint8_256,  t.float_t,        t.size,   t.record4,
                                   t.short_t, t.point,    t.record_ptr, t.const_char_ptr, t.int4x8, t.colour};
    constexpr unsigned type_count = sizeof types / sizeof types[0];
    // The first two are declared first (from the unit's header) and defined
    // afterwards, as for a variable declared extern and then defined.
    std::uint32_t declarations[2] = {};
    for (unsigned g = 0; g < 2; ++g) {
        declarations[g] = offset();
        d.entry(S_DECLARATION);
        strp("g_" + tag + numbered("_shared_", g, 1));
        d.data1(file_header).data2(static_cast<std::uint16_t>(70 + g)).data1(12);
        ref(types[g]);
    }
    for (unsigned g = 0; g < globals_per_unit; ++g) {
        if (g < 2) {
            d.entry(S_DEFINITION);
            ref(declarations[g]);
        } else {
            const bool external = g % 3 != 2;
            d.entry(external ? S_GLOBAL : S_STATIC);
            strp((external ? "g_" : "s_") + tag + numbered("_var_", g, 2));
            d.data1(file_source).data2(static_cast<std::uint16_t>(30 + g)).data1(external ? 5 : 12);
            ref(types[g % type_count]);
        }
        d.exprloc(op_addr(data));
        data += 16 + 8 * random.below(32);
    }
}

// A value in register `reg` for the first part of the function and on the
// frame afterwards, as optimised code keeps it.
std::uint32_t StandardGenerator::register_list(const FunctionPlan& plan, std::uint32_t unit_low_pc, unsigned reg,
                                               std::int32_t frame_offset) {
    const std::uint32_t at = static_cast<std::uint32_t>(d.loc_offset());
    const std::uint32_t lo = plan.low_pc - unit_low_pc;
    const std::uint32_t hi = plan.high_pc - unit_low_pc;
    const std::uint32_t mid = lo + ((plan.high_pc - plan.low_pc) / 2 & ~1u);
    loc_entry(lo, lo + 4, {static_cast<std::uint8_t>(DW_OP_reg0 + reg)});
    loc_entry(lo + 4, mid, {static_cast<std::uint8_t>(DW_OP_reg0 + 4 + random.below(8))});
    ByteWriter on_frame;
    on_frame.u8(DW_OP_fbreg).sleb(frame_offset);
    loc_entry(mid, hi, on_frame.bytes);
    d.loc.number(0, 4).number(0, 4);
    return at;
}

void StandardGenerator::function(const UnitTypes& t, const std::string& name, unsigned index,
                                 const FunctionPlan& plan, std::uint32_t unit_low_pc) {
    const bool external = index % 4 != 3;
    const bool optimised = index % 3 == 2;
    d.entry(external ? S_FUNC : S_FUNC_STATIC);
    strp(name);
    d.data1(file_source).data2(static_cast<std::uint16_t>(plan.first_line)).data1(external ? 5 : 12);
    const std::uint32_t returns[] = {t.int_t, t.char_ptr, t.uint32, t.record_ptr, t.bool_t, t.node_ptr};
    ref(returns[index % 6]);
    d.addr(plan.low_pc).data4(plan.high_pc - plan.low_pc);
    d.exprloc({DW_OP_call_frame_cfa});
    const std::size_t next = sibling();

    static constexpr const char* parameter_names[] = {"p", "n", "len", "buf", "cb", "key"};
    const auto scalars = t.scalars();
    const unsigned parameters = 1 + random.below(4);
    for (unsigned p = 0; p < parameters; ++p) {
        const std::int32_t frame_offset = -20 - 4 * static_cast<std::int32_t>(p);
        d.entry(optimised ? S_PARAM_LIST : S_PARAM).string(parameter_names[(index + p) % 6]);
        d.data1(file_source).data2(static_cast<std::uint16_t>(plan.first_line)).data1(static_cast<std::uint8_t>(20 + 8 * p));
        ref(p == 1 ? t.const_record_ptr : scalars[random.below(static_cast<std::uint32_t>(scalars.size()))]);
        if (optimised) {
            d.info.number(register_list(plan, unit_low_pc, p, frame_offset), 4);
        } else {
            ByteWriter on_frame;
            on_frame.u8(DW_OP_fbreg).sleb(frame_offset);
            d.exprloc(on_frame.bytes);
        }
    }

    static constexpr const char* local_names[] = {"count", "index", "result", "state", "buffer", "cursor",
                                                  "offset", "status", "length", "entry"};
    const unsigned locals = 3 + random.below(6);
    for (unsigned v = 0; v < locals; ++v) {
        const std::uint32_t type = v == 3 ? t.record_t
                                   : v == 5 ? t.char32
                                            : scalars[random.below(static_cast<std::uint32_t>(scalars.size()))];
        const std::int32_t frame_offset = -8 - 4 * static_cast<std::int32_t>(v);
        const std::uint32_t shape = random.below(8);
        const bool as_list = optimised && shape < 4;
        d.entry(as_list ? S_LOCAL_LIST : S_LOCAL);
        strp(local_names[v]);
        d.data1(file_source).data2(static_cast<std::uint16_t>(plan.first_line + 2 + v)).data1(9);
        ref(type);
        if (as_list) {
            d.info.number(register_list(plan, unit_low_pc, 4 + v % 8, frame_offset), 4);
        } else if (optimised) {
            d.exprloc({static_cast<std::uint8_t>(DW_OP_reg0 + 4 + random.below(8))});
        } else if (shape == 7) {
            d.exprloc(op_breg_sp(8 + 4 * static_cast<std::int32_t>(v)));
        } else {
            ByteWriter on_frame;
            on_frame.u8(DW_OP_fbreg).sleb(frame_offset);
            d.exprloc(on_frame.bytes);
        }
    }
    if (index % 3 == 0) {
        d.entry(S_BLOCK).addr(plan.low_pc + 8).data4(plan.high_pc - plan.low_pc - 16);
        d.entry(S_LOCAL);
        strp("inner");
        d.data1(file_source).data2(static_cast<std::uint16_t>(plan.first_line + 12)).data1(13);
        ref(t.int_t);
        ByteWriter on_frame;
        on_frame.u8(DW_OP_fbreg).sleb(-64);
        d.exprloc(on_frame.bytes);
        d.null_entry();
    }
    d.null_entry();
    end_sibling(next);
}

// Special opcode for a row `line_step` lines (line_base to line_base +
// line_range - 1) and `address_step` instructions on.
std::uint8_t special_opcode(std::int32_t line_step, std::uint32_t address_step) {
    return static_cast<std::uint8_t>(opcode_base + (line_step - line_base) + address_step * line_range);
}

// Rows of one function from its low_pc on: mostly special opcodes, columns
// set often (GCC writes them), the prologue's end marked, now and then a few
// rows in a header (inlined code), a line going back, longer address steps
// by const_add_pc and advance_pc, and the end of the sequence. Sets the
// function's high_pc after its last row.
void StandardGenerator::function_rows(LineUnitBuilder& unit, FunctionPlan& plan) {
    unit.set_address(plan.low_pc).advance_line(static_cast<std::int64_t>(plan.first_line) - 1).set_column(27).copy();
    unit.special(DW_LNS_set_prologue_end);
    std::uint32_t address = plan.low_pc;
    std::uint32_t line = plan.first_line;
    for (unsigned r = 0; r < plan.rows; ++r) {
        switch (random.below(48)) {
            case 0: {
                const std::uint32_t header_line = 10 + random.below(80);
                unit.set_file(file_common + random.below(2)).advance_line(std::int64_t{header_line} - line);
                for (unsigned i = 0; i < 4; ++i) unit.special(special_opcode(1, 1));
                unit.set_file(file_source).advance_line(std::int64_t{line} - (header_line + 4));
                unit.special(special_opcode(0, 1));
                address += 5 * min_instruction_length;
                break;
            }
            case 1: {
                const std::uint32_t back = 6 + random.below(20);
                unit.advance_line(-std::int64_t{back}).copy();
                line -= back;
                break;
            }
            case 2:
                unit.const_add_pc().special(special_opcode(1, 0));  // const_add_pc: 17 instructions
                address += 17 * min_instruction_length;
                line += 1;
                break;
            case 3: {
                const std::uint32_t instructions = 18 + random.below(60);
                unit.advance_pc(instructions).copy();
                address += instructions * min_instruction_length;
                break;
            }
            case 4:
                unit.negate_stmt().special(special_opcode(0, 1)).negate_stmt();
                address += min_instruction_length;
                break;
            default: {
                // Several rows for one line now and then, as for the
                // instructions of one statement, and a column for most.
                const std::int32_t line_step = random.below(8) < 3 ? 0 : 1 + static_cast<std::int32_t>(random.below(3));
                const std::uint32_t address_step = 1 + random.below(6);
                if (random.below(3) != 0) unit.set_column(1 + random.below(40));
                unit.special(special_opcode(line_step, address_step));
                line += static_cast<std::uint32_t>(line_step);
                address += address_step * min_instruction_length;
                break;
            }
        }
    }
    unit.advance_pc(1).end_sequence();
    plan.high_pc = address + min_instruction_length;
}

void StandardGenerator::line_program(const std::string& tag, std::vector<FunctionPlan>& plans) {
    LineUnitBuilder unit;
    unit.little_endian = true;
    unit.version = 4;
    unit.minimum_instruction_length = min_instruction_length;
    unit.line_base = line_base;
    unit.line_range = line_range;
    unit.opcode_base = opcode_base;
    unit.standard_opcode_lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
    unit.leb128_file_fields = true;
    unit.include_directories = {"src", "include", "/opt/arm-none-eabi/include"};
    unit.file("unit_" + tag + ".c", 1).file("unit_" + tag + ".h", 2).file("common.h", 2).file("_default_types.h", 3);
    for (FunctionPlan& plan : plans) {
        plan.low_pc = code;
        function_rows(unit, plan);
        code = (plan.high_pc + 3) & ~3u;  // functions 4-byte aligned
    }
    line.append(unit.build());
}

void StandardGenerator::unit(unsigned index) {
    const std::string tag = numbered("", index, 5);
    const std::uint32_t abbrev_offset = static_cast<std::uint32_t>(d.abbrev.size());
    const std::uint32_t line_offset = static_cast<std::uint32_t>(line.size());
    declare_abbrevs(d);

    // The rows come first: they give the functions their sizes.
    std::vector<FunctionPlan> plans(functions_per_unit);
    std::uint32_t first_line = 100;
    for (FunctionPlan& plan : plans) {
        plan.rows = 40 + random.below(160);
        plan.first_line = first_line;
        first_line += plan.rows + 20;
    }
    const std::uint32_t unit_low_pc = code;
    line_program(tag, plans);

    d.begin_unit(abbrev_offset);
    d.entry(S_UNIT);
    strp("GNU C17 12.2.1 20221205 -mcpu=cortex-m4 -mthumb -mfloat-abi=soft -march=armv7e-m -gdwarf-4 -O2 "
         "-ffunction-sections -fdata-sections");
    d.data1(DW_LANG_C99);
    strp("src/unit_" + tag + ".c");
    strp("/home/build/firmware");
    d.addr(unit_low_pc).data4(code - unit_low_pc).data4(line_offset);
    const UnitTypes types = unit_types(tag);
    global_variables(types, tag);
    for (unsigned f = 0; f < functions_per_unit; ++f)
        function(types, "unit_" + tag + numbered("_function_", f, 2), f, plans[f], unit_low_pc);
    d.null_entry();
    d.end_unit();
}

}  // namespace

std::string generate_elf_standard(unsigned scale) {
    StandardGenerator g;
    const unsigned units = units_per_scale * scale;
    for (unsigned u = 0; u < units; ++u) g.unit(u);

    testing::ElfBuilder elf;
    elf.e_machine = EM_ARM;
    elf.data_encoding = 1;  // ELFDATA2LSB
    elf.little_endian = true;
    elf.e_flags = 0x05000200;  // EABI version 5, soft float
    elf.e_entry = code_base | 1;
    testing::ElfSectionSpec& text = elf.add_section(".text", {});
    text.sh_type = 8;   // SHT_NOBITS: the code itself is not needed
    text.sh_flags = 6;  // SHF_ALLOC | SHF_EXECINSTR
    text.sh_addr = code_base;
    text.sh_size = g.code - code_base;
    elf.add_section(".debug_info", std::move(g.d.info.bytes));
    elf.add_section(".debug_abbrev", std::move(g.d.abbrev.bytes));
    elf.add_section(".debug_loc", std::move(g.d.loc.bytes));
    elf.add_section(".debug_line", std::move(g.line.bytes));
    testing::ElfSectionSpec& str = elf.add_section(".debug_str", std::move(g.d.str.bytes));
    str.sh_flags = 0x30;  // SHF_MERGE | SHF_STRINGS
    const std::vector<std::uint8_t> bytes = elf.build();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace kestrix::bench
