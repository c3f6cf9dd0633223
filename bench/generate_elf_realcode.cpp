// The real-code-shaped standard-DWARF module of the benchmark: one large
// compilation unit as GCC writes it (-gdwarf-4, little-endian ARM Thumb) for
// a C library amalgamated into one unit, where the unit's file includes the
// library's source files (as onelua.c or the sqlite3.c amalgamation do):
//  - a dense graph of structures that point at one another: pointers to
//    other structures (most of them through the structure's typedef, a
//    quarter of them to one of a few dozen "handle" structures that much of
//    the code points at), list nodes that point to their own structure (the
//    pointer not always their last member), structures and arrays of
//    structures held by value (of structures declared before, so that no
//    structure holds itself), arrays of pointers to structures;
//  - functions whose first parameter is half the time a pointer to one of
//    those structures, with more such parameters and locals now and then
//    (some 26,500 pointers to structures and 3,700 structures by value among
//    240,000 parameters and locals at scale 1), all of them on the frame
//    (DW_OP_fbreg); scalars on the frame or in ".debug_loc" lists; a
//    lexical block in every third function; globals of the structures at
//    DW_OP_addr;
//  - source files far longer than 9999 lines (declaration lines past 65535
//    take DW_FORM_data4, as GCC chooses the form by the value);
//  - a version 4 line program with a few sequences (code sections), each
//    running through many functions: rows in the included sources and in a
//    header, lines going back, is_stmt turned off and on, long address steps.
// Everything grows with the scale, the number of structures too: a reading
// that walks the structure graph once per local grows faster than the
// module.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/generator_support.h"
#include "bench/generators.h"
#include "elf/dwarf_codes.h"
#include "support/dwarf_builder.h"
#include "support/elf_builder.h"
#include "support/line_program_builder.h"

using namespace kestrix::elf;  // DWARF codes by their names

namespace kestrix::bench {

namespace {

using testing::ByteWriter;
using testing::DwarfBuilder;
using testing::LineUnitBuilder;

constexpr std::uint32_t DW_LANG_C99 = 0x0c;
constexpr std::uint16_t EM_ARM = 40;

// How much of everything a module has.
struct Sizes {
    unsigned structures;
    unsigned functions;
    unsigned sources;    // source files included into the unit
    unsigned sequences;  // code sections, one line sequence each
    // The structures most code holds pointers to (a database handle, a
    // parser, a virtual machine, ...): the first ones declared.
    unsigned handles;
    unsigned min_rows, more_rows;  // line rows of a function: min_rows + 0 to more_rows - 1
};
// About 25 MB of module at scale 1.
Sizes sizes_of_scale(unsigned scale) { return {2000 * scale, 24000 * scale, 24 * scale, 3 * scale, 40, 60, 400}; }
// A few kilobytes of the same shape: a seed for the fuzzer.
constexpr Sizes seed_sizes = {12, 16, 2, 2, 3, 8, 24};
constexpr std::uint32_t code_base = 0x08000000;  // Cortex-M flash
constexpr std::uint32_t data_base = 0x20000000;  // Cortex-M SRAM

// GCC's line-program header for Thumb code.
constexpr std::uint8_t min_instruction_length = 2;
constexpr std::int8_t line_base = -5;
constexpr std::uint8_t line_range = 14;
constexpr std::uint8_t opcode_base = 13;
// Files of the line program: the unit's own file (which only includes), the
// library's internal header, then the included sources.
constexpr unsigned file_unit = 1, file_header = 2, file_first_source = 3;

// Abbreviation codes. Entries with a declaration line come in pairs: the
// code for a line below 65536 (DW_FORM_data2) and the next one for a line
// past it (DW_FORM_data4), as GCC chooses the form by the value.
enum : std::uint32_t {
    R_UNIT = 1,
    R_BASE,
    R_POINTER,
    R_CONST,
    R_ARRAY,
    R_SUBRANGE,
    R_TYPEDEF,
    R_STRUCT = R_TYPEDEF + 2,
    R_MEMBER = R_STRUCT + 2,
    R_GLOBAL = R_MEMBER + 2,
    R_FUNC = R_GLOBAL + 2,
    R_FUNC_STATIC = R_FUNC + 2,
    R_PARAM = R_FUNC_STATIC + 2,
    R_PARAM_LIST = R_PARAM + 2,
    R_LOCAL = R_PARAM_LIST + 2,
    R_LOCAL_LIST = R_LOCAL + 2,
    R_BLOCK = R_LOCAL_LIST + 2,
};

std::uint32_t with_line(std::uint32_t code, std::uint32_t line) { return line < 0x10000 ? code : code + 1; }

void declare_abbrevs(DwarfBuilder& d) {
    using Specs = std::vector<testing::AttributeSpec>;
    // Declares `code` and `code + 1` with `decl_line` as data2 and data4.
    auto pair = [&d](std::uint32_t code, std::uint32_t tag, bool children, const Specs& before, const Specs& after) {
        for (std::uint32_t form : {DW_FORM_data2, DW_FORM_data4}) {
            Specs specs = before;
            specs.push_back({DW_AT_decl_file, DW_FORM_data1});
            specs.push_back({DW_AT_decl_line, form});
            specs.push_back({DW_AT_decl_column, DW_FORM_data1});
            specs.insert(specs.end(), after.begin(), after.end());
            d.declare(form == DW_FORM_data2 ? code : code + 1, tag, children, specs);
        }
    };
    d.declare(R_UNIT, DW_TAG_compile_unit, true,
              {{DW_AT_producer, DW_FORM_strp}, {DW_AT_language, DW_FORM_data1}, {DW_AT_name, DW_FORM_strp},
               {DW_AT_comp_dir, DW_FORM_strp}, {DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_data4},
               {DW_AT_stmt_list, DW_FORM_sec_offset}});
    d.declare(R_BASE, DW_TAG_base_type, false,
              {{DW_AT_byte_size, DW_FORM_data1}, {DW_AT_encoding, DW_FORM_data1}, {DW_AT_name, DW_FORM_strp}});
    d.declare(R_POINTER, DW_TAG_pointer_type, false, {{DW_AT_byte_size, DW_FORM_data1}, {DW_AT_type, DW_FORM_ref4}});
    d.declare(R_CONST, DW_TAG_const_type, false, {{DW_AT_type, DW_FORM_ref4}});
    d.declare(R_ARRAY, DW_TAG_array_type, true, {{DW_AT_type, DW_FORM_ref4}, {DW_AT_sibling, DW_FORM_ref4}});
    d.declare(R_SUBRANGE, DW_TAG_subrange_type, false, {{DW_AT_type, DW_FORM_ref4}, {DW_AT_upper_bound, DW_FORM_data2}});
    pair(R_TYPEDEF, DW_TAG_typedef, false, {{DW_AT_name, DW_FORM_strp}}, {{DW_AT_type, DW_FORM_ref4}});
    pair(R_STRUCT, DW_TAG_structure_type, true, {{DW_AT_name, DW_FORM_strp}, {DW_AT_byte_size, DW_FORM_data2}},
         {{DW_AT_sibling, DW_FORM_ref4}});
    pair(R_MEMBER, DW_TAG_member, false, {{DW_AT_name, DW_FORM_strp}},
         {{DW_AT_type, DW_FORM_ref4}, {DW_AT_data_member_location, DW_FORM_data2}});
    pair(R_GLOBAL, DW_TAG_variable, false, {{DW_AT_name, DW_FORM_strp}},
         {{DW_AT_type, DW_FORM_ref4}, {DW_AT_external, DW_FORM_flag_present}, {DW_AT_location, DW_FORM_exprloc}});
    const Specs function_tail = {{DW_AT_prototyped, DW_FORM_flag_present}, {DW_AT_type, DW_FORM_ref4},
                                 {DW_AT_low_pc, DW_FORM_addr},             {DW_AT_high_pc, DW_FORM_data4},
                                 {DW_AT_frame_base, DW_FORM_exprloc},      {DW_AT_sibling, DW_FORM_ref4}};
    pair(R_FUNC, DW_TAG_subprogram, true, {{DW_AT_external, DW_FORM_flag_present}, {DW_AT_name, DW_FORM_strp}},
         function_tail);
    pair(R_FUNC_STATIC, DW_TAG_subprogram, true, {{DW_AT_name, DW_FORM_strp}}, function_tail);
    pair(R_PARAM, DW_TAG_formal_parameter, false, {{DW_AT_name, DW_FORM_strp}},
         {{DW_AT_type, DW_FORM_ref4}, {DW_AT_location, DW_FORM_exprloc}});
    pair(R_PARAM_LIST, DW_TAG_formal_parameter, false, {{DW_AT_name, DW_FORM_strp}},
         {{DW_AT_type, DW_FORM_ref4}, {DW_AT_location, DW_FORM_sec_offset}});
    pair(R_LOCAL, DW_TAG_variable, false, {{DW_AT_name, DW_FORM_strp}},
         {{DW_AT_type, DW_FORM_ref4}, {DW_AT_location, DW_FORM_exprloc}});
    pair(R_LOCAL_LIST, DW_TAG_variable, false, {{DW_AT_name, DW_FORM_strp}},
         {{DW_AT_type, DW_FORM_ref4}, {DW_AT_location, DW_FORM_sec_offset}});
    d.declare(R_BLOCK, DW_TAG_lexical_block, true, {{DW_AT_low_pc, DW_FORM_addr}, {DW_AT_high_pc, DW_FORM_data4}});
    d.end_abbrevs();
}

// Words that structure, file and function names are made of.
constexpr const char* words[] = {"Btree",  "Pager",  "Cursor", "Table",  "Index",  "Column", "Expr",   "Select",
                                 "Parse",  "Vdbe",   "Mem",    "Page",   "Cell",   "Frame",  "Schema", "Trigger",
                                 "Token",  "Window", "Walker", "Lock",   "File",   "Journal", "Cache", "Entry",
                                 "Node",   "List",   "Hash",   "Value",  "Record", "Stmt",   "Module", "Context"};
constexpr unsigned word_count = sizeof words / sizeof words[0];

// A scalar type of the unit: where its entry is, its size and alignment,
// and the names fields of it take.
struct Scalar {
    std::uint32_t entry = 0;
    unsigned size = 4;
    const char* names[4] = {};
};

// `prefix` and the first `length` characters of `name`: the names of
// fields and variables of a structure type ("pBtree").
std::string short_name(const char* prefix, const std::string& name, std::size_t length) {
    std::string text(prefix);
    text.append(name, 0, length);
    return text;
}

enum class MemberKind { scalar, pointer, self, nested, array_of, pointer_array, text };

struct MemberPlan {
    std::string name;
    MemberKind kind = MemberKind::scalar;
    unsigned target = 0;  // scalar index, or structure index
    unsigned count = 1;   // elements of an array
    unsigned offset = 0;
};

struct StructPlan {
    std::string name;
    unsigned size = 0;
    unsigned align = 1;
    std::uint32_t decl_line = 0;
    std::vector<MemberPlan> members;
    // Entries, once written: the structure, its typedef, "T *" (through the
    // typedef) and "struct T *".
    std::uint32_t entry = 0, type_name = 0, pointer = 0, struct_pointer = 0;
};

// One function's place in the code and in its source file.
struct FunctionPlan {
    unsigned file = file_first_source;
    std::uint32_t first_line = 0;
    std::uint32_t low_pc = 0;
    std::uint32_t high_pc = 0;
    unsigned rows = 0;
};

struct RealCodeGenerator {
    DwarfBuilder d;
    LineUnitBuilder line;
    std::unordered_map<std::string, std::uint32_t> strings;  // every text once, as a linker merges them
    Random random{0x2545F491};
    Sizes sizes;
    std::uint32_t code = code_base;
    std::uint32_t data = data_base;

    std::vector<StructPlan> structures;
    std::vector<Scalar> scalars;
    std::uint32_t int_t = 0, sizetype = 0, char_t = 0, u8 = 0;
    // References to a structure's pointer entries written before the entry
    // was: (where, structure, through the typedef).
    struct Pending {
        std::size_t at;
        unsigned structure;
        bool through_typedef;
    };
    std::vector<Pending> pending;
    // Array types by (element entry, count).
    std::unordered_map<std::uint64_t, std::uint32_t> arrays;

    explicit RealCodeGenerator(const Sizes& sizes_) : sizes(sizes_) {
        d.little_endian();
        d.version = 4;
        line.little_endian = true;
    }

    std::uint32_t offset() const { return static_cast<std::uint32_t>(d.entry_offset()); }
    void strp(const std::string& text) {
        auto [it, added] = strings.try_emplace(text, static_cast<std::uint32_t>(d.str.size()));
        if (added) d.str.cstring(text);
        d.info.number(it->second, 4);
    }
    void ref(std::uint32_t entry) { d.ref4(entry); }
    std::size_t sibling() { return d.ref_placeholder(); }
    void end_sibling(std::size_t at) { d.info.patch_u32(at, offset()); }
    void declared_at(unsigned file, std::uint32_t decl_line, unsigned column) {
        d.data1(static_cast<std::uint8_t>(file));
        d.info.number(decl_line, decl_line < 0x10000 ? 2 : 4);
        d.data1(static_cast<std::uint8_t>(column));
    }
    // A reference to "T *" or "struct T *" of structure `s`, filled in
    // later when the structure comes after.
    void ref_pointer(unsigned s, bool through_typedef) {
        const StructPlan& target = structures[s];
        const std::uint32_t entry = through_typedef ? target.pointer : target.struct_pointer;
        if (entry != 0) {
            ref(entry);
        } else {
            pending.push_back({d.ref_placeholder(), s, through_typedef});
        }
    }
    unsigned pick_structure() {
        const auto count = static_cast<std::uint32_t>(structures.size());
        return random.below(4) == 0 ? random.below(sizes.handles) : random.below(count);
    }

    void base_types();
    void plan_structures();
    std::uint32_t array_of(std::uint32_t element, unsigned count);
    std::uint32_t pointer_array(unsigned s, unsigned count);
    void structure(unsigned s);
    void globals();
    void plan_code(std::vector<FunctionPlan>& plans);
    void function_rows(FunctionPlan& plan, unsigned& file, std::uint32_t& line_now, std::uint32_t& address);
    void function(const FunctionPlan& plan, unsigned index);
    std::uint32_t location_list(const FunctionPlan& plan, std::int32_t frame_offset);
    void variable(std::uint32_t code_pair, const std::string& name, const FunctionPlan& plan, std::uint32_t decl_line,
                  std::uint32_t type, std::int32_t frame_offset, bool as_list);
    struct VariableType {
        std::uint32_t type = 0;
        std::string name;
        bool scalar = true;
    };
    VariableType variable_type(bool parameter, unsigned position);
    std::vector<std::uint8_t> build();
};

void RealCodeGenerator::base_types() {
    auto base = [this](const char* name, std::uint8_t encoding, std::uint8_t size) {
        const std::uint32_t at = offset();
        d.entry(R_BASE).data1(size).data1(encoding);
        strp(name);
        return at;
    };
    auto type_name = [this](const char* name, std::uint32_t type, std::uint32_t decl_line) {
        const std::uint32_t at = offset();
        d.entry(with_line(R_TYPEDEF, decl_line));
        strp(name);
        declared_at(file_header, decl_line, 22);
        ref(type);
        return at;
    };
    auto pointer = [this](std::uint32_t type) {
        const std::uint32_t at = offset();
        d.entry(R_POINTER).data1(4);
        ref(type);
        return at;
    };
    int_t = base("int", DW_ATE_signed, 4);
    const std::uint32_t uint = base("unsigned int", DW_ATE_unsigned, 4);
    sizetype = uint;
    char_t = base("char", DW_ATE_unsigned_char, 1);
    const std::uint32_t uchar = base("unsigned char", DW_ATE_unsigned_char, 1);
    const std::uint32_t ushort = base("short unsigned int", DW_ATE_unsigned, 2);
    const std::uint32_t llong = base("long long int", DW_ATE_signed, 8);
    const std::uint32_t double_t = base("double", DW_ATE_float, 8);
    u8 = type_name("u8", uchar, 40);
    const std::uint32_t u16 = type_name("u16", ushort, 41);
    const std::uint32_t u32 = type_name("u32", uint, 42);
    const std::uint32_t i64 = type_name("i64", llong, 43);
    const std::uint32_t char_ptr = pointer(char_t);
    const std::uint32_t const_char_ptr = pointer([&] {
        const std::uint32_t at = offset();
        d.entry(R_CONST);
        ref(char_t);
        return at;
    }());
    const std::uint32_t u8_ptr = pointer(u8);
    scalars = {
        {int_t, 4, {"n", "rc", "iDb", "nRef"}},         {u32, 4, {"flags", "mask", "pgno", "nByte"}},
        {u8, 1, {"eState", "op", "bBusy", "isOpen"}},   {u16, 2, {"nField", "szCell", "iCol", "nKey"}},
        {i64, 8, {"iRowid", "nTotal", "iOffset", "nSize"}}, {double_t, 8, {"rEst", "rValue", "rCost", "rScore"}},
        {char_ptr, 4, {"zName", "zSql", "zBuf", "zErr"}},  {const_char_ptr, 4, {"zType", "zDb", "zText", "zKey"}},
        {u8_ptr, 4, {"aData", "aKey", "pSpace", "aRec"}},  {uint, 4, {"cnt", "nAlloc", "szPage", "iLimit"}},
    };
}

// Members of every structure, and so its size: by value only structures
// declared before it, so that none holds itself.
void RealCodeGenerator::plan_structures() {
    const unsigned count = sizes.structures;
    structures.resize(count);
    for (unsigned s = 0; s < count; ++s) {
        structures[s].name = std::string(words[s % word_count]) + words[(s / word_count + s) % word_count];
        if (s >= word_count) structures[s].name += std::to_string(s);
    }
    std::uint32_t decl_line = 120;
    for (unsigned s = 0; s < count; ++s) {
        StructPlan& plan = structures[s];
        plan.decl_line = decl_line;
        const unsigned members = 4 + random.below(13);
        const bool list_node = s % 3 == 0;
        const unsigned self_at = list_node ? random.below(members) : members;  // not always the last
        for (unsigned m = 0; m < members; ++m) {
            MemberPlan member;
            const unsigned roll = random.below(100);
            if (m == self_at) {
                member.kind = MemberKind::self;
                member.target = s;
                member.name = m % 2 == 0 ? "pNext" : "pPrev";
            } else if (roll < 42) {
                member.kind = MemberKind::scalar;
                member.target = random.below(static_cast<std::uint32_t>(scalars.size()));
                member.name = scalars[member.target].names[random.below(4)];
            } else if (roll < 74) {
                member.kind = MemberKind::pointer;
                member.target = pick_structure();
                member.name = short_name("p", structures[member.target].name, 6);
            } else if (roll < 88 && s > 0) {
                const unsigned target = random.below(s);
                const unsigned size = structures[target].size;
                member.target = target;
                member.name = short_name("s", structures[target].name, 6);
                if (size <= 96 && roll < 82) {
                    member.kind = MemberKind::nested;
                } else if (size <= 96) {
                    member.kind = MemberKind::array_of;
                    member.count = 2 + random.below(4);
                    member.name = short_name("a", structures[target].name, 6);
                } else {
                    member.kind = MemberKind::pointer;
                    member.name = short_name("p", structures[target].name, 6);
                }
            } else if (roll < 94) {
                member.kind = MemberKind::pointer_array;
                member.target = pick_structure();
                member.count = 2 + random.below(15);
                member.name = short_name("ap", structures[member.target].name, 6);
            } else {
                member.kind = MemberKind::text;
                member.count = 16 << random.below(2);
                member.name = "zLabel";
            }
            // A name used before in this structure gets the member's number.
            for (const MemberPlan& before : plan.members) {
                if (before.name == member.name) {
                    member.name += std::to_string(m);
                    break;
                }
            }
            unsigned size = 4, align = 4;
            switch (member.kind) {
                case MemberKind::scalar:
                    size = align = scalars[member.target].size;
                    break;
                case MemberKind::nested:
                case MemberKind::array_of:
                    size = structures[member.target].size * member.count;
                    align = structures[member.target].align;
                    break;
                case MemberKind::pointer_array:
                    size = 4 * member.count;
                    break;
                case MemberKind::text:
                    size = member.count;
                    align = 1;
                    break;
                default:
                    break;
            }
            plan.size = (plan.size + align - 1) / align * align;
            member.offset = plan.size;
            plan.size += size;
            if (align > plan.align) plan.align = align;
            plan.members.push_back(std::move(member));
        }
        plan.size = (plan.size + plan.align - 1) / plan.align * plan.align;
        decl_line += 4 + members + random.below(30);
    }
}

std::uint32_t RealCodeGenerator::array_of(std::uint32_t element, unsigned count) {
    const std::uint64_t key = std::uint64_t{element} << 16 | count;
    auto found = arrays.find(key);
    if (found != arrays.end()) return found->second;
    const std::uint32_t at = offset();
    d.entry(R_ARRAY);
    ref(element);
    const std::size_t next = sibling();
    d.entry(R_SUBRANGE);
    ref(sizetype);
    d.data2(static_cast<std::uint16_t>(count - 1));
    d.null_entry();
    end_sibling(next);
    arrays.emplace(key, at);
    return at;
}

// "T *name[count]": the element may be a pointer written later, so these
// arrays are not shared.
std::uint32_t RealCodeGenerator::pointer_array(unsigned s, unsigned count) {
    const std::uint32_t at = offset();
    d.entry(R_ARRAY);
    ref_pointer(s, true);
    const std::size_t next = sibling();
    d.entry(R_SUBRANGE);
    ref(sizetype);
    d.data2(static_cast<std::uint16_t>(count - 1));
    d.null_entry();
    end_sibling(next);
    return at;
}

// The structure's array types, the structure, its typedef and its two
// pointer types.
void RealCodeGenerator::structure(unsigned s) {
    StructPlan& plan = structures[s];
    std::vector<std::uint32_t> array_types(plan.members.size(), 0);
    for (std::size_t m = 0; m < plan.members.size(); ++m) {
        const MemberPlan& member = plan.members[m];
        if (member.kind == MemberKind::array_of) array_types[m] = array_of(structures[member.target].type_name, member.count);
        if (member.kind == MemberKind::pointer_array) array_types[m] = pointer_array(member.target, member.count);
        if (member.kind == MemberKind::text) array_types[m] = array_of(char_t, member.count);
    }
    plan.entry = offset();
    d.entry(with_line(R_STRUCT, plan.decl_line));
    strp(plan.name);
    d.data2(static_cast<std::uint16_t>(plan.size));
    declared_at(file_header, plan.decl_line, 8);
    const std::size_t next = sibling();
    std::uint32_t member_line = plan.decl_line + 1;
    for (std::size_t m = 0; m < plan.members.size(); ++m) {
        const MemberPlan& member = plan.members[m];
        d.entry(with_line(R_MEMBER, member_line));
        strp(member.name);
        declared_at(file_header, member_line, 7);
        switch (member.kind) {
            case MemberKind::scalar: ref(scalars[member.target].entry); break;
            case MemberKind::pointer: ref_pointer(member.target, true); break;
            case MemberKind::self: ref_pointer(s, false); break;
            case MemberKind::nested: ref(structures[member.target].type_name); break;
            default: ref(array_types[m]); break;
        }
        d.data2(static_cast<std::uint16_t>(member.offset));
        ++member_line;
    }
    d.null_entry();
    end_sibling(next);
    plan.type_name = offset();
    d.entry(with_line(R_TYPEDEF, plan.decl_line));
    strp(plan.name);
    declared_at(file_header, plan.decl_line, 23);
    ref(plan.entry);
    plan.pointer = offset();
    d.entry(R_POINTER).data1(4);
    ref(plan.type_name);
    plan.struct_pointer = offset();
    d.entry(R_POINTER).data1(4);
    ref(plan.entry);
}

// Globals of the structures and of pointers to them.
void RealCodeGenerator::globals() {
    const auto count = static_cast<unsigned>(structures.size() / 10 + 1);
    std::uint32_t decl_line = 200;
    for (unsigned g = 0; g < count; ++g) {
        const unsigned s = pick_structure();
        const Scalar& scalar = scalars[g % scalars.size()];
        std::uint32_t type = structures[s].pointer;
        unsigned size = 4;
        if (g % 4 == 0) {
            type = structures[s].type_name;
            size = structures[s].size;
        } else if (g % 4 == 2 && structures[s].size <= 256) {
            type = array_of(structures[s].type_name, 4);
            size = 4 * structures[s].size;
        } else if (g % 4 == 3) {
            type = scalar.entry;
            size = scalar.size;
        }
        const unsigned file = file_first_source + g % sizes.sources;
        d.entry(with_line(R_GLOBAL, decl_line));
        strp("g" + structures[s].name + std::to_string(g));
        declared_at(file, decl_line, 5);
        ref(type);
        ByteWriter location;
        location.little_endian = true;
        location.u8(DW_OP_addr).number(data, 4);
        d.exprloc(location.bytes);
        data += (size + 7) & ~7u;
        decl_line += 3 + random.below(40);
    }
}

// Special opcode for a row `line_step` lines (line_base to line_base +
// line_range - 1) and `address_step` instructions on.
std::uint8_t special_opcode(std::int32_t line_step, std::uint32_t address_step) {
    return static_cast<std::uint8_t>(opcode_base + (line_step - line_base) + address_step * line_range);
}

// The rows of one function, in a sequence that runs on from the function
// before: to its file and first line, then mostly special opcodes, now and
// then a few rows in the header (inlined code), a line going back, is_stmt
// off for a few rows, longer address steps. Sets the function's addresses.
void RealCodeGenerator::function_rows(FunctionPlan& plan, unsigned& file, std::uint32_t& line_now,
                                      std::uint32_t& address) {
    if (file != plan.file) {
        line.set_file(plan.file);
        file = plan.file;
    }
    line.advance_line(std::int64_t{plan.first_line} - line_now);
    line_now = plan.first_line;
    if (plan.low_pc != address) line.advance_pc((plan.low_pc - address) / min_instruction_length);
    address = plan.low_pc;
    line.copy();
    for (unsigned r = 0; r < plan.rows; ++r) {
        switch (random.below(40)) {
            case 0: {
                const std::uint32_t header_line = 100 + random.below(20000);
                line.set_file(file_header).advance_line(std::int64_t{header_line} - line_now);
                for (unsigned i = 0; i < 3; ++i) line.special(special_opcode(1, 2));
                line.set_file(plan.file).advance_line(std::int64_t{line_now} - (header_line + 3));
                line.special(special_opcode(0, 1));
                address += 7 * min_instruction_length;
                break;
            }
            case 1: {
                const std::uint32_t back = 4 + random.below(30);
                if (line_now - back <= plan.first_line) break;
                line.advance_line(-std::int64_t{back}).special(special_opcode(0, 1));
                line_now -= back;
                address += min_instruction_length;
                break;
            }
            case 2:
                line.negate_stmt().special(special_opcode(0, 1)).special(special_opcode(1, 2)).negate_stmt();
                line_now += 1;
                address += 3 * min_instruction_length;
                break;
            case 3: {
                const std::uint32_t instructions = 20 + random.below(80);
                line.advance_pc(instructions).special(special_opcode(1, 0));
                address += instructions * min_instruction_length;
                line_now += 1;
                break;
            }
            case 4:
                line.const_add_pc().special(special_opcode(2, 0));
                address += 17 * min_instruction_length;
                line_now += 2;
                break;
            default: {
                const std::int32_t line_step = random.below(8) < 2 ? 0 : 1 + static_cast<std::int32_t>(random.below(3));
                const std::uint32_t address_step = 1 + random.below(6);
                if (random.below(4) == 0) line.set_column(1 + random.below(40));
                line.special(special_opcode(line_step, address_step));
                line_now += static_cast<std::uint32_t>(line_step);
                address += address_step * min_instruction_length;
                break;
            }
        }
    }
    // Room for the lexical block and the location lists' three ranges.
    constexpr std::uint32_t least_size = 32;
    if (address - plan.low_pc < least_size - min_instruction_length) {
        line.advance_pc((plan.low_pc + least_size - min_instruction_length - address) / min_instruction_length).copy();
        address = plan.low_pc + least_size - min_instruction_length;
    }
    plan.high_pc = address + min_instruction_length;
}

// The functions' files, lines and rows; the line program of all of them.
void RealCodeGenerator::plan_code(std::vector<FunctionPlan>& plans) {
    line.version = 4;
    line.minimum_instruction_length = min_instruction_length;
    line.line_base = line_base;
    line.line_range = line_range;
    line.opcode_base = opcode_base;
    line.standard_opcode_lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
    line.leb128_file_fields = true;
    line.include_directories = {"src"};
    line.file("engine.c", 0).file("engineInt.h", 1);
    const unsigned sources = sizes.sources;
    for (unsigned f = 0; f < sources; ++f)
        line.file(std::string(words[(7 * f) % word_count]) + (f < word_count ? "" : std::to_string(f)) + ".c", 1);

    // Each source file holds a run of functions one after another.
    const auto count = static_cast<unsigned>(plans.size());
    std::vector<std::uint32_t> next_line(sources, 60);
    for (unsigned i = 0; i < count; ++i) {
        FunctionPlan& plan = plans[i];
        const unsigned source = i * sources / count;
        plan.file = file_first_source + source;
        plan.rows = sizes.min_rows + random.below(sizes.more_rows);
        plan.first_line = next_line[source];
        next_line[source] += plan.rows + 10 + random.below(40);
    }
    const unsigned sequences = sizes.sequences;
    unsigned i = 0;
    for (unsigned q = 0; q < sequences; ++q) {
        const unsigned end = (q + 1) * count / sequences;
        line.set_address(code);
        // The state machine's registers, and where the next function may
        // begin.
        unsigned file = file_unit;
        std::uint32_t line_now = 1, address = code, free = code;
        for (; i < end; ++i) {
            plans[i].low_pc = (free + 3) & ~3u;  // functions 4-byte aligned
            function_rows(plans[i], file, line_now, address);
            free = plans[i].high_pc;
        }
        line.advance_pc(1).end_sequence();  // at the last function's high_pc
        code = (free + 0x3F) & ~0x3Fu;      // the next section
    }
}

// A value in a register for the first part of the function, on the frame
// afterwards: ".debug_loc" as DWARF 4 defines it, offsets from the unit's
// base address.
std::uint32_t RealCodeGenerator::location_list(const FunctionPlan& plan, std::int32_t frame_offset) {
    const auto at = static_cast<std::uint32_t>(d.loc_offset());
    const std::uint32_t lo = plan.low_pc - code_base, hi = plan.high_pc - code_base;
    const std::uint32_t mid = lo + ((hi - lo) / 2 & ~1u);
    auto entry = [this](std::uint32_t begin, std::uint32_t end, const std::vector<std::uint8_t>& expr) {
        d.loc.number(begin, 4).number(end, 4).number(expr.size(), 2).append(expr);
    };
    entry(lo, lo + 4, {static_cast<std::uint8_t>(DW_OP_reg0 + random.below(4))});
    entry(lo + 4, mid, {static_cast<std::uint8_t>(DW_OP_reg0 + 4 + random.below(8))});
    ByteWriter on_frame;
    on_frame.u8(DW_OP_fbreg).sleb(frame_offset);
    entry(mid, hi, on_frame.bytes);
    d.loc.number(0, 4).number(0, 4);
    return at;
}

void RealCodeGenerator::variable(std::uint32_t code_pair, const std::string& name, const FunctionPlan& plan,
                                 std::uint32_t decl_line, std::uint32_t type, std::int32_t frame_offset,
                                 bool as_list) {
    d.entry(with_line(code_pair + (as_list ? 2 : 0), decl_line));
    strp(name);
    declared_at(plan.file, decl_line, 9 + random.below(20));
    ref(type);
    if (as_list) {
        d.info.number(location_list(plan, frame_offset), 4);
    } else {
        ByteWriter on_frame;
        on_frame.u8(DW_OP_fbreg).sleb(frame_offset);
        d.exprloc(on_frame.bytes);
    }
}

// The type of a parameter or local, and its name: mostly pointers to the
// structures (the first parameter most often: the handle the function works
// on), now and then a structure by value, otherwise scalars.
RealCodeGenerator::VariableType RealCodeGenerator::variable_type(bool parameter, unsigned position) {
    const unsigned roll = random.below(100);
    const bool structure_pointer = parameter ? (position == 0 ? roll < 50 : roll < 10) : roll < 6;
    if (structure_pointer) {
        const unsigned s = pick_structure();
        return {structures[s].pointer, short_name("p", structures[s].name, 5), false};
    }
    if (!parameter && roll < 8) {
        const unsigned s = random.below(static_cast<std::uint32_t>(structures.size()));
        return {structures[s].type_name, short_name("s", structures[s].name, 5), false};
    }
    const Scalar& scalar = scalars[random.below(static_cast<std::uint32_t>(scalars.size()))];
    return {scalar.entry, scalar.names[position % 4], true};
}

void RealCodeGenerator::function(const FunctionPlan& plan, unsigned index) {
    const bool external = index % 3 != 0;
    const bool optimised = index % 3 != 2;  // scalars in location lists
    d.entry(with_line(external ? R_FUNC : R_FUNC_STATIC, plan.first_line));
    strp(std::string("engine") + words[index % word_count] + words[(index / 7) % word_count] + std::to_string(index));
    declared_at(plan.file, plan.first_line, 1);
    ref(index % 5 == 0 ? structures[pick_structure()].pointer : int_t);
    d.addr(plan.low_pc).data4(plan.high_pc - plan.low_pc);
    d.exprloc({DW_OP_call_frame_cfa});
    const std::size_t next = sibling();

    // Structures and pointers to them stay on the frame; scalars of an
    // optimised function are in location lists.
    const unsigned parameters = 1 + random.below(4);
    for (unsigned p = 0; p < parameters; ++p) {
        const VariableType v = variable_type(true, p);
        variable(R_PARAM, v.name, plan, plan.first_line, v.type, -12 - 4 * static_cast<std::int32_t>(p),
                 optimised && v.scalar);
    }
    const unsigned locals = 3 + random.below(9);
    for (unsigned l = 0; l < locals; ++l) {
        const VariableType v = variable_type(false, l);
        variable(R_LOCAL, v.name, plan, plan.first_line + 1 + l, v.type, -32 - 8 * static_cast<std::int32_t>(l),
                 optimised && v.scalar);
    }
    if (index % 3 == 1) {
        d.entry(R_BLOCK).addr(plan.low_pc + 8).data4(plan.high_pc - plan.low_pc - 12);
        const unsigned inner = 1 + random.below(2);
        for (unsigned l = 0; l < inner; ++l) {
            const VariableType v = variable_type(false, l + 4);
            variable(R_LOCAL, v.name, plan, plan.first_line + 12 + l, v.type,
                     -96 - 8 * static_cast<std::int32_t>(l), false);
        }
        d.null_entry();
    }
    d.null_entry();
    end_sibling(next);
}

std::vector<std::uint8_t> RealCodeGenerator::build() {
    declare_abbrevs(d);
    std::vector<FunctionPlan> plans(sizes.functions);
    plan_code(plans);

    d.begin_unit(0);
    d.entry(R_UNIT);
    strp("GNU C17 12.2.1 20221205 -mcpu=cortex-m3 -mthumb -march=armv7-m -gdwarf-4 -O2");
    d.data1(DW_LANG_C99);
    strp("engine.c");
    strp("/home/build/engine");
    d.addr(code_base).data4(code - code_base).data4(0);
    base_types();
    plan_structures();
    for (unsigned s = 0; s < structures.size(); ++s) structure(s);
    for (const Pending& p : pending) {
        const StructPlan& target = structures[p.structure];
        d.info.patch_u32(p.at, p.through_typedef ? target.pointer : target.struct_pointer);
    }
    globals();
    for (unsigned f = 0; f < plans.size(); ++f) function(plans[f], f);
    d.null_entry();
    d.end_unit();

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
    text.sh_size = code - code_base;
    elf.add_section(".debug_info", std::move(d.info.bytes));
    elf.add_section(".debug_abbrev", std::move(d.abbrev.bytes));
    elf.add_section(".debug_loc", std::move(d.loc.bytes));
    elf.add_section(".debug_line", line.build());
    testing::ElfSectionSpec& str = elf.add_section(".debug_str", std::move(d.str.bytes));
    str.sh_flags = 0x30;  // SHF_MERGE | SHF_STRINGS
    return elf.build();
}

}  // namespace

std::string generate_elf_realcode(unsigned scale) {
    RealCodeGenerator g(sizes_of_scale(scale == 0 ? 1 : scale));
    const std::vector<std::uint8_t> bytes = g.build();
    return std::string(bytes.begin(), bytes.end());
}

std::string generate_elf_realcode_seed() {
    RealCodeGenerator g(seed_sizes);
    const std::vector<std::uint8_t> bytes = g.build();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace kestrix::bench
