/*
 * Derives what the tools' outputs should agree on from the DWARF dump. The derived items are
 * namespace-scope variables with fixed addresses, functions with a low_pc, and line-table rows
 * grouped by source line; derive_scope_expectations and derive_line_stops fill in the scope and
 * line-stop parts. TypeWalker resolves a type reference to a size and a short written name, and
 * MemberCollector uses it to describe each member reachable from a variable's type. Variables and
 * functions are cross-checked against nm symbols by name and address. A mismatch becomes a text in
 * tool_disagreements and does not stop the derivation. derive_expectations is the entry point and
 * fills one Expectations value in a fixed order.
 */
#include "expectations.h"

#include "cxx_dwarf.h"
#include "dwarf_tree.h"

#include <cctype>
#include <map>
#include <optional>
#include <sstream>

namespace realcc {

namespace {

// Longest chain of type references followed; the modules' chains are a few
// entries long, so a longer one is a loop.
constexpr int max_type_depth = 64;

// ELF's e_machine value for ARM (EM_ARM); only for it are function addresses also matched with the
// Thumb bit set.
constexpr int em_arm = 40;

// Case-insensitive prefix match that must end at the end of typen or at a space or control
// character: "unsigned int" matches "UNSIGNED INT", but "int" does not match "integer".
bool matches_type_name(const std::string& typen, const std::string& name) {
    if (typen.size() < name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(typen[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    }
    return typen.size() == name.size() || static_cast<unsigned char>(typen[name.size()]) <= 32;
}

// Tags whose size, name and members are looked up through the type they refer to.
bool is_qualifier(const std::string& tag) {
    return tag == "DW_TAG_typedef" || tag == "DW_TAG_const_type" || tag == "DW_TAG_volatile_type" ||
           tag == "DW_TAG_restrict_type" || tag == "DW_TAG_atomic_type";
}

// Pointers and both kinds of reference: sized by themselves, named after what they refer to.
bool is_pointer(const std::string& tag) {
    return tag == "DW_TAG_pointer_type" || tag == "DW_TAG_reference_type" ||
           tag == "DW_TAG_rvalue_reference_type";
}

class TypeWalker {
public:
    TypeWalker(const DwarfDump& dump, int address_size) : dump_(dump), address_size_(address_size) {}

    // Size and name are walked separately but share ok, so a broken chain in either marks the
    // facts unreliable.
    TypeFacts facts(std::optional<std::uint64_t> type) {
        TypeFacts result;
        bool ok = true;
        result.size = size_of(type, 0, ok, result.sized);
        result.typen = name_of(type, 0, ok);
        // No type at all, or a structure, union or function type, leaves the name empty, and an
        // empty name is written as "void".
        if (result.typen.empty()) result.typen = "void";
        result.ok = ok;
        return result;
    }

    // The element count of an array entry: the product of its subranges.
    std::uint64_t element_count(const Die& array) const {
        std::uint64_t count = 1;
        // A subrange without count or upper bound zeroes the product, and later subranges keep it
        // at zero; an array with no subrange at all counts 1.
        for (const Die* sub : dump_.children(dump_.index_of(array))) {
            if (sub->tag != "DW_TAG_subrange_type") continue;
            if (auto n = sub->number("DW_AT_count")) {
                count *= *n;
            } else if (auto upper = sub->number("DW_AT_upper_bound")) {
                const std::uint64_t lower = sub->number("DW_AT_lower_bound").value_or(0);
                // A missing lower bound is taken as 0, so upper bound 9 gives 10 elements, and
                // int[3][4] gives 3 * 4 = 12.
                count *= *upper + 1 - lower;
            } else {
                count = 0;  // unknown bound
            }
        }
        return count;
    }

private:
    // `sized` turns false at a type that DWARF gives no size for.
    std::uint64_t size_of(std::optional<std::uint64_t> type, int depth, bool& ok, bool& sized) const {
        // No type reference means void: size 0, with ok and sized untouched.
        if (!type) return 0;
        const Die* die = type_entry(dump_, *type);
        // An unresolved reference or a chain deeper than max_type_depth clears ok and stops the
        // walk.
        if (!die || depth > max_type_depth) {
            ok = false;
            return 0;
        }
        const std::string& tag = die->tag;
        if (is_qualifier(tag)) return size_of(die->reference("DW_AT_type"), depth + 1, ok, sized);
        // A pointer without DW_AT_byte_size takes the address size given to the constructor.
        if (is_pointer(tag)) return die->number("DW_AT_byte_size").value_or(static_cast<std::uint64_t>(address_size_));
        if (tag == "DW_TAG_array_type")
            return element_count(*die) * size_of(die->reference("DW_AT_type"), depth + 1, ok, sized);
        // A function type has no size of its own, and sized stays true.
        if (tag == "DW_TAG_subroutine_type") return 0;
        const auto size = die->number("DW_AT_byte_size");
        // Any other entry without DW_AT_byte_size, such as a structure that is only declared,
        // clears sized.
        if (!size) sized = false;
        return size.value_or(0);
    }

    std::string name_of(std::optional<std::uint64_t> type, int depth, bool& ok) const {
        if (!type) return "";
        const Die* die = type_entry(dump_, *type);
        if (!die || depth > max_type_depth) {
            ok = false;
            return "";
        }
        const std::string& tag = die->tag;
        if (is_qualifier(tag) || is_pointer(tag) || tag == "DW_TAG_array_type")
            return name_of(die->reference("DW_AT_type"), depth + 1, ok);
        if (tag == "DW_TAG_enumeration_type") {
            // An enumeration is named after its underlying type when it has one, else "int".
            if (auto underlying = die->reference("DW_AT_type")) return name_of(underlying, depth + 1, ok);
            return "int";
        }
        if (tag == "DW_TAG_base_type")
            return written_type_name(die->text("DW_AT_name").value_or(""), die->number("DW_AT_byte_size").value_or(0));
        return "";  // structures, unions, function types
    }

    const DwarfDump& dump_;
    int address_size_;
};

struct ElfFacts {
    bool big_endian = true;
    int machine = 0;
};

ExpectedMember describe_member(const DwarfDump& dump, const Die& die, TypeWalker& walker, bool big_endian) {
    ExpectedMember m;
    m.die = die.offset;
    m.name = member_name(dump, die);
    // A missing DW_AT_data_member_location leaves the offset at 0.
    m.offset = die.number("DW_AT_data_member_location").value_or(0);
    m.type = walker.facts(die.reference("DW_AT_type"));
    if (auto bits = die.number("DW_AT_bit_size")) {
        m.bit_field = true;
        m.bit_size = *bits;
        if (auto data_bit_offset = die.number("DW_AT_data_bit_offset")) {
            // Written as DWARF 2 does: the storage unit is an object of the
            // member's type that holds the field, and the offset counts
            // from its most significant bit.
            const std::uint64_t unit_bytes = die.number("DW_AT_byte_size").value_or(m.type.size);
            const std::uint64_t unit_bits = unit_bytes * 8;
            // A zero-sized storage unit returns before dividing, keeping the offset from
            // DW_AT_data_member_location and leaving bit_off as it was.
            if (unit_bits == 0) return m;
            // The offset rounds down to the storage unit: data_bit_offset 35 in a 4-byte unit
            // gives byte offset 4 and 3 bits within it.
            m.offset = *data_bit_offset / unit_bits * unit_bytes;
            const std::uint64_t within = *data_bit_offset % unit_bits;
            // Little-endian counts from the other end: a 5-bit field 3 bits in gives 32 - 3 - 5 =
            // 24; big-endian keeps 3.
            m.bit_off = big_endian ? within : unit_bits - within - m.bit_size;
        } else {
            // DW_AT_bit_offset is taken as written, defaulting to 0.
            m.bit_off = die.number("DW_AT_bit_offset").value_or(0);
        }
    }
    return m;
}

class MemberCollector {
public:
    MemberCollector(const DwarfDump& dump, TypeWalker& walker, bool big_endian)
        : dump_(dump), walker_(walker), big_endian_(big_endian) {}

    // Every named member reachable from the type, base classes among them,
    // each structure's members once.
    void collect(std::optional<std::uint64_t> type, std::vector<ExpectedMember>& out, int depth = 0) {
        if (!type || depth > max_type_depth) return;
        const Die* die = type_entry(dump_, *type);
        if (!die) return;
        // Qualifiers, pointers and arrays are passed through, so the members of a pointed-to
        // structure or an element structure are collected too.
        if (is_qualifier(die->tag) || is_pointer(die->tag) || die->tag == "DW_TAG_array_type") {
            collect(die->reference("DW_AT_type"), out, depth + 1);
            return;
        }
        // visited_ lives as long as the collector. A structure reached twice, by two members or by
        // a pointer to itself, adds its members once, and so a self-referencing type ends.
        if (!is_aggregate(die->tag) || !visited_.insert(die->offset).second) return;
        for (const Die* child : layout_members(dump_, *die)) {
            // Unnamed children add no entry but are still descended, so the members inside them
            // are reached.
            if (!member_name(dump_, *child).empty()) out.push_back(describe_member(dump_, *child, walker_, big_endian_));
            collect(child->reference("DW_AT_type"), out, depth + 1);
        }
    }

private:
    const DwarfDump& dump_;
    TypeWalker& walker_;
    bool big_endian_;
    std::set<std::uint64_t> visited_;
};

}  // namespace

ExpectedMember describe_member(const DwarfDump& dump, const Die& member, bool big_endian) {
    // Builds a new walker on each call, using the address size of the member's own unit.
    TypeWalker walker(dump, address_size_of(dump, member));
    return describe_member(dump, member, walker, big_endian);
}

std::string written_type_name(const std::string& base_name, std::uint64_t byte_size) {
    std::string name = base_name;
    // Base names are first normalised by size: a 4-byte "double" is written "float", and "long
    // double" becomes "float", "double" or "Ldouble" for 4, 8 or any other size.
    if (matches_type_name(name, "double")) {
        if (byte_size == 4) name = "float";
    } else if (matches_type_name(name, "long double")) {
        name = byte_size == 4 ? "float" : byte_size == 8 ? "double" : "Ldouble";
    }
    static const std::pair<const char*, const char*> short_forms[] = {
        {"unsigned char", "Uchar"}, {"signed char", "char"},   {"unsigned short", "Ushort"}, {"signed short", "short"},
        {"unsigned int", "Uint"},   {"signed int", "int"},     {"unsigned long", "Ulong"},   {"signed long", "long"},
    };
    // The first matching full name in table order wins; names not in the table, such as "char" or
    // "int", pass through unchanged.
    for (const auto& [full, short_form] : short_forms) {
        if (matches_type_name(name, full)) return short_form;
    }
    return name;
}

namespace {

// nm names GCC's copies of a C function "name.constprop.0", "name.isra.0",
// "name.part.0", "name.cold", and link-time optimisation may give statics
// "name.lto_priv.0"; ARM Thumb function symbols may carry bit 0. Template
// arguments are compared without their spelling (without_template_arguments).
const NmSymbol* nm_symbol(const NmSymbols& nm, const std::string& name, std::uint64_t address, bool thumb_function) {
    const std::string plain = without_template_arguments(name);
    // Linear scan; the first symbol matching both name and address is returned.
    for (const auto& [symbol, at] : nm) {
        const std::string symbol_plain = without_template_arguments(symbol);
        // A symbol matches by the same name, or by that name followed by a dot and a suffix, so
        // "f" finds "f.constprop.0" but not "fx".
        const bool same_name = symbol_plain == plain || symbol_plain.rfind(plain + ".", 0) == 0;
        // With Thumb, 0x10001 in nm matches a DWARF address of 0x10000.
        const bool same_address = at.address == address || (thumb_function && at.address == (address | 1));
        if (same_name && same_address) return &at;
    }
    return nullptr;
}

// Whether the type, through typedefs and qualifiers, is a declaration of a
// class, structure or union.
bool declares_only(const DwarfDump& dump, std::optional<std::uint64_t> type) {
    // Only typedefs and qualifiers are followed, so a pointer or array to a declared structure
    // gives false, as does a chain longer than max_type_depth.
    for (int step = 0; type && step < max_type_depth; ++step) {
        const Die* die = dump.at(*type);
        if (!die) return false;
        // The first aggregate reached decides: only DW_AT_declaration on it makes the result true.
        if (is_aggregate(die->tag)) return die->attribute("DW_AT_declaration") != nullptr;
        if (!is_qualifier(die->tag)) return false;
        type = die->reference("DW_AT_type");
    }
    return false;
}

bool nm_has(const NmSymbols& nm, const std::string& name, std::uint64_t address, bool thumb_function) {
    return nm_symbol(nm, name, address, thumb_function) != nullptr;
}

void add_variable(Expectations& e, const DwarfDump& dump, const NmSymbols& nm, const Die& die, bool big_endian) {
    const auto name = qualified_name(dump, die);
    const auto address = fixed_address(dump, die);
    // Without a fixed address: a declaration, optimised away, or a
    // constant. At a discarded address: dropped by the linker.
    if (!name || !address || discarded_address(*address, address_size_of(dump, die))) return;
    // Pointers in the type are sized by the variable's own unit.
    TypeWalker walker(dump, address_size_of(dump, die));
    ExpectedVariable v;
    v.die = die.offset;
    v.name = *name;
    v.external = external_through_origin(dump, die);
    v.address = *address;
    // The type may come from the entry that this definition completes.
    const auto type = type_through_origin(dump, die);
    v.type = walker.facts(type);
    if (!v.type.ok) e.tool_disagreements.push_back("variable " + v.name + ": type chain broken");
    const NmSymbol* symbol = nm_symbol(nm, v.name, v.address, false);
    // With no nm symbol nothing is compared. An unsized DWARF type takes nm's size when nm has
    // one. When both give sizes that differ, the difference is reported and DWARF's size is kept.
    if (!symbol) {
        e.tool_disagreements.push_back("variable " + v.name + " at " + hex(v.address) + ": no nm symbol there");
    } else if (!v.type.sized && symbol->size) {
        v.type.size = *symbol->size;
    } else if (!v.type.sized) {
        e.tool_disagreements.push_back("variable " + v.name + ": neither DWARF nor nm gives its size");
    } else if (symbol->size && *symbol->size != v.type.size) {
        e.tool_disagreements.push_back("variable " + v.name + ": nm gives size " + std::to_string(*symbol->size) +
                                       ", DWARF " + std::to_string(v.type.size));
    }
    v.declared_type = declares_only(dump, type);
    MemberCollector members(dump, walker, big_endian);
    members.collect(type, v.members);
    v.tree = nested_members(dump, type, big_endian);
    e.variables.push_back(std::move(v));
}

void add_function(Expectations& e, const DwarfDump& dump, const NmSymbols& nm, const Die& die,
                  const std::set<std::uint64_t>& repeated) {
    // Declarations and entries in repeated are skipped before anything else is looked at.
    if (die.attribute("DW_AT_declaration") || repeated.count(die.offset)) return;
    const auto low_pc = die.number("DW_AT_low_pc");
    const auto name = qualified_name(dump, die);
    // Without low_pc: inlined only, or code in parts (the ranges check
    // takes those); at a discarded address: dropped by the linker.
    if (!low_pc || !name || discarded_address(*low_pc, address_size_of(dump, die))) return;
    ExpectedFunction f;
    f.die = die.offset;
    f.name = *name;
    f.entry = *low_pc;
    // nm is checked at low_pc, and on ARM also with the Thumb bit set.
    if (!nm_has(nm, f.name, f.entry, e.arm_thumb))
        e.tool_disagreements.push_back("function " + f.name + " at " + hex(f.entry) + ": no nm symbol there");
    e.functions.push_back(std::move(f));
}

// Rows by (file, line). The row that ends a sequence ("-") marks the first
// address after the code and is no row of any line; rows of discarded code
// are not expected (line_stops.h).
std::vector<ExpectedLine> lines_by_number(const std::vector<DecodedRow>& rows, const LineFileRules& rules) {
    std::map<std::pair<std::string, std::uint64_t>, std::set<std::uint64_t>> by_line;
    std::optional<std::uint64_t> sequence_start;
    for (const auto& row : rows) {
        // sequence_start is the address of the very first row, and of the first row after each
        // end-of-sequence row.
        if (!sequence_start) sequence_start = row.address;
        if (row.end_sequence) {
            // Resetting here makes the next row start a new sequence; the ending row itself adds
            // nothing.
            sequence_start.reset();
            continue;
        }
        // Line 0 (code of no source line) is never written.
        if (row.line == 0 || row.line >= rules.line_limit || discarded_sequence_start(*sequence_start, rules)) continue;
        by_line[{row.file, row.line}].insert(row.address);
    }
    std::vector<ExpectedLine> lines;
    for (auto& [key, addresses] : by_line) lines.push_back({key.first, key.second, addresses});
    return lines;
}

}  // namespace

Expectations derive_expectations(const ToolViews& tools, int elf_machine, bool big_endian, std::uint64_t line_limit) {
    const DwarfDump& dump = tools.dump;
    Expectations e;
    // One version per unit, in dump order.
    for (const auto& unit : dump.units) e.unit_versions.push_back(unit.version);
    e.arm_thumb = elf_machine == em_arm;
    // The objects and functions of the program: at a unit's top level or
    // in its namespaces (a class holds declarations only).
    const auto repeated = repeated_functions(dump);
    for (const Die& die : dump.dies) {
        // Each entry is visited once in dump order, so variables and functions are listed in the
        // order of their entries.
        if ((die.tag != "DW_TAG_variable" && die.tag != "DW_TAG_subprogram") || !at_namespace_scope(dump, die)) continue;
        if (die.tag == "DW_TAG_variable") add_variable(e, dump, tools.nm, die, big_endian);
        if (die.tag == "DW_TAG_subprogram") add_function(e, dump, tools.nm, die, repeated);
    }
    // One set of line rules serves the discarded sequences, the rows by line and the line stops,
    // so all three drop the same code.
    const LineFileRules line_rules{line_limit, tools.code_sections};
    e.discarded_lines = discarded_sequences(tools.decoded_rows, line_rules);
    e.lines = lines_by_number(tools.decoded_rows, line_rules);
    e.scope = derive_scope_expectations(dump, elf_machine);
    // Functions in parts are checked against nm at their entry address, just as functions with a
    // low_pc are.
    for (const auto& entry : e.scope.entries) {
        if (!nm_has(tools.nm, entry.name, entry.entry, e.arm_thumb))
            e.tool_disagreements.push_back("function " + entry.name + " in parts, entered at " + hex(entry.entry) +
                                           ": no nm symbol there");
    }
    e.stops = derive_line_stops(tools.line_tables, line_rules);
    return e;
}

}  // namespace realcc
