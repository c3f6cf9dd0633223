#include "expectations.h"

#include <cctype>
#include <map>
#include <sstream>

namespace realcc {

namespace {

// Longest chain of type references followed; the modules' chains are a few
// entries long, so a longer one is a loop.
constexpr int max_type_depth = 64;

constexpr int em_arm = 40;

bool matches_type_name(const std::string& typen, const std::string& name) {
    if (typen.size() < name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(typen[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    }
    return typen.size() == name.size() || static_cast<unsigned char>(typen[name.size()]) <= 32;
}

bool is_qualifier(const std::string& tag) {
    return tag == "DW_TAG_typedef" || tag == "DW_TAG_const_type" || tag == "DW_TAG_volatile_type" ||
           tag == "DW_TAG_restrict_type" || tag == "DW_TAG_atomic_type";
}

bool is_pointer(const std::string& tag) {
    return tag == "DW_TAG_pointer_type" || tag == "DW_TAG_reference_type" ||
           tag == "DW_TAG_rvalue_reference_type";
}

bool is_aggregate(const std::string& tag) {
    return tag == "DW_TAG_structure_type" || tag == "DW_TAG_union_type" || tag == "DW_TAG_class_type";
}

class TypeWalker {
public:
    TypeWalker(const DwarfDump& dump, int address_size) : dump_(dump), address_size_(address_size) {}

    TypeFacts facts(std::optional<std::uint64_t> type) {
        TypeFacts result;
        bool ok = true;
        result.size = size_of(type, 0, ok);
        result.typen = name_of(type, 0, ok);
        if (result.typen.empty()) result.typen = "void";
        result.ok = ok;
        return result;
    }

    // The element count of an array entry: the product of its subranges.
    std::uint64_t element_count(const Die& array) const {
        std::uint64_t count = 1;
        for (const Die* sub : dump_.children(dump_.index_of(array))) {
            if (sub->tag != "DW_TAG_subrange_type") continue;
            if (auto n = sub->number("DW_AT_count")) {
                count *= *n;
            } else if (auto upper = sub->number("DW_AT_upper_bound")) {
                const std::uint64_t lower = sub->number("DW_AT_lower_bound").value_or(0);
                count *= *upper + 1 - lower;
            } else {
                count = 0;  // unknown bound
            }
        }
        return count;
    }

private:
    std::uint64_t size_of(std::optional<std::uint64_t> type, int depth, bool& ok) const {
        if (!type) return 0;
        const Die* die = dump_.at(*type);
        if (!die || depth > max_type_depth) {
            ok = false;
            return 0;
        }
        const std::string& tag = die->tag;
        if (is_qualifier(tag)) return size_of(die->reference("DW_AT_type"), depth + 1, ok);
        if (is_pointer(tag)) return die->number("DW_AT_byte_size").value_or(static_cast<std::uint64_t>(address_size_));
        if (tag == "DW_TAG_array_type")
            return element_count(*die) * size_of(die->reference("DW_AT_type"), depth + 1, ok);
        if (tag == "DW_TAG_subroutine_type") return 0;
        return die->number("DW_AT_byte_size").value_or(0);
    }

    std::string name_of(std::optional<std::uint64_t> type, int depth, bool& ok) const {
        if (!type) return "";
        const Die* die = dump_.at(*type);
        if (!die || depth > max_type_depth) {
            ok = false;
            return "";
        }
        const std::string& tag = die->tag;
        if (is_qualifier(tag) || is_pointer(tag) || tag == "DW_TAG_array_type")
            return name_of(die->reference("DW_AT_type"), depth + 1, ok);
        if (tag == "DW_TAG_enumeration_type") {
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

// The entry that a definition completes (DW_AT_specification) or is a
// concrete instance of (DW_AT_abstract_origin), if any.
const Die* origin_of(const DwarfDump& dump, const Die& die) {
    for (const char* attribute : {"DW_AT_specification", "DW_AT_abstract_origin"}) {
        if (auto ref = die.reference(attribute)) {
            if (const Die* origin = dump.at(*ref)) return origin;
        }
    }
    return nullptr;
}

std::optional<std::string> name_through_origin(const DwarfDump& dump, const Die& die) {
    const Die* at = &die;
    for (int depth = 0; at && depth < 8; ++depth) {
        if (auto name = at->text("DW_AT_name")) return name;
        at = origin_of(dump, *at);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> type_through_origin(const DwarfDump& dump, const Die& die) {
    const Die* at = &die;
    for (int depth = 0; at && depth < 8; ++depth) {
        if (auto type = at->reference("DW_AT_type")) return type;
        at = origin_of(dump, *at);
    }
    return std::nullopt;
}

class MemberCollector {
public:
    MemberCollector(const DwarfDump& dump, TypeWalker& walker, bool big_endian)
        : dump_(dump), walker_(walker), big_endian_(big_endian) {}

    // Every named member reachable from the type, each structure's members
    // once.
    void collect(std::optional<std::uint64_t> type, std::vector<ExpectedMember>& out, int depth = 0) {
        if (!type || depth > max_type_depth) return;
        const Die* die = dump_.at(*type);
        if (!die) return;
        if (is_qualifier(die->tag) || is_pointer(die->tag) || die->tag == "DW_TAG_array_type") {
            collect(die->reference("DW_AT_type"), out, depth + 1);
            return;
        }
        if (!is_aggregate(die->tag) || !visited_.insert(die->offset).second) return;
        for (const Die* child : dump_.children(dump_.index_of(*die))) {
            if (child->tag != "DW_TAG_member") continue;
            if (child->text("DW_AT_name")) out.push_back(member(*child));
            collect(child->reference("DW_AT_type"), out, depth + 1);
        }
    }

private:
    ExpectedMember member(const Die& die) {
        ExpectedMember m;
        m.die = die.offset;
        m.name = *die.text("DW_AT_name");
        m.offset = die.number("DW_AT_data_member_location").value_or(0);
        m.type = walker_.facts(die.reference("DW_AT_type"));
        if (auto bits = die.number("DW_AT_bit_size")) {
            m.bit_field = true;
            m.bit_size = *bits;
            if (auto data_bit_offset = die.number("DW_AT_data_bit_offset")) {
                // Written as DWARF 2 does: the storage unit is an object of the
                // member's type that holds the field, and the offset counts
                // from its most significant bit.
                const std::uint64_t unit_bytes = die.number("DW_AT_byte_size").value_or(m.type.size);
                const std::uint64_t unit_bits = unit_bytes * 8;
                if (unit_bits == 0) return m;
                m.offset = *data_bit_offset / unit_bits * unit_bytes;
                const std::uint64_t within = *data_bit_offset % unit_bits;
                m.bit_off = big_endian_ ? within : unit_bits - within - m.bit_size;
            } else {
                m.bit_off = die.number("DW_AT_bit_offset").value_or(0);
            }
        }
        return m;
    }

    const DwarfDump& dump_;
    TypeWalker& walker_;
    bool big_endian_;
    std::set<std::uint64_t> visited_;
};

std::string hex(std::uint64_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

}  // namespace

std::string written_type_name(const std::string& base_name, std::uint64_t byte_size) {
    std::string name = base_name;
    if (matches_type_name(name, "double")) {
        if (byte_size == 4) name = "float";
    } else if (matches_type_name(name, "long double")) {
        name = byte_size == 4 ? "float" : byte_size == 8 ? "double" : "Ldouble";
    }
    static const std::pair<const char*, const char*> short_forms[] = {
        {"unsigned char", "Uchar"}, {"signed char", "char"},   {"unsigned short", "Ushort"}, {"signed short", "short"},
        {"unsigned int", "Uint"},   {"signed int", "int"},     {"unsigned long", "Ulong"},   {"signed long", "long"},
    };
    for (const auto& [full, short_form] : short_forms) {
        if (matches_type_name(name, full)) return short_form;
    }
    return name;
}

Expectations derive_expectations(const DwarfDump& dump, const NmSymbols& nm, const std::vector<DecodedRow>& rows,
                                 int elf_machine, bool big_endian) {
    Expectations e;
    for (const auto& unit : dump.units) e.unit_versions.push_back(unit.version);
    e.arm_thumb = elf_machine == em_arm;
    std::map<std::string, int> addrx_claims;  // name -> variables already given an nm address

    for (std::size_t i = 0; i < dump.dies.size(); ++i) {
        const Die& die = dump.dies[i];
        if (die.depth != 1) continue;
        const int address_size = die.unit < static_cast<int>(dump.units.size()) ? dump.units[die.unit].address_size : 4;
        TypeWalker walker(dump, address_size);

        if (die.tag == "DW_TAG_variable") {
            const DumpAttribute* location = die.attribute("DW_AT_location");
            if (!location) continue;  // a declaration, or optimised away
            const auto name = name_through_origin(dump, die);
            if (!name) continue;
            ExpectedVariable v;
            v.die = die.offset;
            v.name = *name;
            const Die* origin = origin_of(dump, die);
            v.external = die.attribute("DW_AT_external") || (origin && origin->attribute("DW_AT_external"));
            const auto range = nm.equal_range(v.name);
            if (location->value.rfind("DW_OP_addr ", 0) == 0 && location->value.find(',') == std::string::npos) {
                v.address = *die.number("DW_AT_location");
            } else if (location->value.rfind("DW_OP_addrx ", 0) == 0 && location->value.find(',') == std::string::npos) {
                // llvm-dwarfdump leaves the index unresolved: nm's address,
                // the n-th of that name for the n-th unit that defines it.
                int n = addrx_claims[v.name]++;
                auto it = range.first;
                while (it != range.second && n-- > 0) ++it;
                if (it == range.second) {
                    e.tool_disagreements.push_back("variable " + v.name + ": DW_OP_addrx and no nm symbol left");
                    continue;
                }
                v.address = it->second;
            } else {
                continue;  // not at a fixed address
            }
            bool in_nm = false;
            for (auto it = range.first; it != range.second; ++it) in_nm |= it->second == v.address;
            if (!in_nm) e.tool_disagreements.push_back("variable " + v.name + " at " + hex(v.address) + ": no nm symbol there");
            const auto type = type_through_origin(dump, die);
            v.type = walker.facts(type);
            if (!v.type.ok) e.tool_disagreements.push_back("variable " + v.name + ": type chain broken");
            MemberCollector members(dump, walker, big_endian);
            members.collect(type, v.members);
            e.variables.push_back(std::move(v));
        } else if (die.tag == "DW_TAG_subprogram") {
            if (die.attribute("DW_AT_declaration")) continue;
            const auto low_pc = die.number("DW_AT_low_pc");
            if (!low_pc) continue;  // inlined only, or a declaration
            const auto name = name_through_origin(dump, die);
            if (!name) continue;
            ExpectedFunction f;
            f.die = die.offset;
            f.name = *name;
            f.entry = *low_pc;
            // nm names GCC's copies of a function "name.constprop.0",
            // "name.isra.0", "name.part.0"; ARM Thumb symbols may carry bit 0.
            bool in_nm = false;
            for (const auto& [symbol, address] : nm) {
                const bool same_name = symbol == f.name || symbol.rfind(f.name + ".", 0) == 0;
                const bool same_address = address == f.entry || (e.arm_thumb && address == (f.entry | 1));
                in_nm |= same_name && same_address;
            }
            if (!in_nm) e.tool_disagreements.push_back("function " + f.name + " at " + hex(f.entry) + ": no nm symbol there");
            e.functions.push_back(std::move(f));
        }
    }

    // Rows by (file, line). The end of a sequence ("-") is a row of the line
    // the state machine holds then, which is that of the row before it: the
    // compilers advance only the address before ending a sequence.
    std::map<std::pair<std::string, std::uint64_t>, std::set<std::uint64_t>> by_line;
    const DecodedRow* previous = nullptr;
    for (const auto& row : rows) {
        if (row.end_sequence) {
            if (previous && previous->line > 0 && previous->line < line_limit) {
                by_line[{previous->file, previous->line}].insert(row.address);
            }
            previous = nullptr;
            continue;
        }
        previous = &row;
        // Line 0 (code of no source line) is never written.
        if (row.line == 0 || row.line >= line_limit) continue;
        by_line[{row.file, row.line}].insert(row.address);
    }
    for (auto& [key, addresses] : by_line) e.lines.push_back({key.first, key.second, addresses});
    return e;
}

}  // namespace realcc
