/*
 * Resolves C++ names and incomplete types over the parsed DWARF dump. A qualified name follows the
 * entry's origins to its declaring entry, then walks up through parents that are namespaces or
 * aggregates. index_complete_types must fill the dump's map before type_entry can replace a
 * declaration-only type with its complete entry by qualified name; a DW_AT_signature into a type
 * unit is tried first. Every walk is bounded by a fixed depth, so a cycle of references ends
 * instead of looping.
 */
#include "cxx_dwarf.h"

#include "dwarf_tree.h"

namespace realcc {

namespace {

// Longest chain of origins followed: a concrete instance, its abstract
// instance, the declaration that completes; more is a loop.
constexpr int max_origin_depth = 8;

// Deepest nesting of namespaces and classes walked: far above what real
// code declares.
constexpr int max_scope_depth = 64;

// Only these parents add a name to a scope prefix; any other parent, such as a function, ends the
// walk.
bool is_scope(const std::string& tag) { return tag == "DW_TAG_namespace" || is_aggregate(tag); }

bool is_type_with_name(const std::string& tag) { return is_aggregate(tag) || tag == "DW_TAG_enumeration_type"; }

}  // namespace

bool is_aggregate(const std::string& tag) {
    return tag == "DW_TAG_structure_type" || tag == "DW_TAG_class_type" || tag == "DW_TAG_union_type";
}

// Stops as soon as an entry has no origin; after eight steps it returns whatever entry it has
// reached.
const Die& declaring_entry(const DwarfDump& dump, const Die& die) {
    const Die* at = &die;
    for (int depth = 0; depth < max_origin_depth; ++depth) {
        const Die* origin = origin_of(dump, *at);
        if (!origin) break;
        at = origin;
    }
    return *at;
}

std::optional<std::string> scope_name(const DwarfDump& dump, const Die& die) {
    // An entry's own DW_AT_name wins over the name of the type its signature refers to.
    if (auto name = die.text("DW_AT_name")) return name;
    if (auto signature = die.reference("DW_AT_signature")) {
        if (const Die* type = dump.at(*signature)) return type->text("DW_AT_name");
    }
    if (die.tag == "DW_TAG_namespace") return "(anonymous namespace)";
    return std::nullopt;
}

std::string scope_prefix(const DwarfDump& dump, const Die& die) {
    std::string prefix;
    const Die* at = &die;
    // Each scope name is put in front of the prefix, so walking upward yields outer::inner:: with
    // the outermost first; an aggregate with no name reads (anonymous).
    for (int depth = 0; at->parent != Die::no_parent && depth < max_scope_depth; ++depth) {
        at = &dump.dies[at->parent];
        if (!is_scope(at->tag)) break;
        prefix = scope_name(dump, *at).value_or("(anonymous)") + "::" + prefix;
    }
    return prefix;
}

std::optional<std::string> qualified_name(const DwarfDump& dump, const Die& die) {
    const auto name = name_through_origin(dump, die);
    if (!name) return std::nullopt;
    // The prefix comes from the declaring entry, because a definition may sit at a unit's top
    // level while its declaration lies inside its class or namespace.
    return scope_prefix(dump, declaring_entry(dump, die)) + *name;
}

// A unit entry has no parent and so is not at namespace scope.
bool at_namespace_scope(const DwarfDump& dump, const Die& die) {
    if (die.parent == Die::no_parent) return false;
    const Die* at = &die;
    for (int depth = 0; at->parent != Die::no_parent && depth < max_scope_depth; ++depth) {
        at = &dump.dies[at->parent];
        // Any ancestor below the top that is not a namespace gives false (a class member, a
        // function's local); the topmost ancestor must be a unit.
        if (at->parent != Die::no_parent && at->tag != "DW_TAG_namespace") return false;
    }
    return at->parent == Die::no_parent && is_unit(at->tag);
}

const Die* type_entry(const DwarfDump& dump, std::uint64_t offset) {
    const Die* die = dump.at(offset);
    // Unknown offsets, types that are not aggregates or enumerations, and complete types are
    // returned unchanged.
    if (!die || !is_type_with_name(die->tag) || !die->attribute("DW_AT_declaration")) return die;
    if (auto signature = die->reference("DW_AT_signature")) {
        if (const Die* type = dump.at(*signature)) return type;
    }
    const auto name = scope_name(dump, *die);
    if (!name) return die;
    // The key is the declaration's own scope prefix plus its name, the same key
    // index_complete_types builds; with an empty map the declaration is returned.
    auto it = dump.complete_types.find(scope_prefix(dump, *die) + *name);
    if (it == dump.complete_types.end()) return die;
    const Die* complete = dump.at(it->second);
    return complete ? complete : die;
}

// emplace keeps the first complete entry of each qualified name; later copies of the same type
// from other units are not stored.
void index_complete_types(DwarfDump& dump) {
    for (const Die& die : dump.dies) {
        if (!is_type_with_name(die.tag) || die.attribute("DW_AT_declaration")) continue;
        if (auto name = die.text("DW_AT_name")) dump.complete_types.emplace(scope_prefix(dump, die) + *name, die.offset);
    }
}

std::vector<const Die*> layout_members(const DwarfDump& dump, const Die& aggregate) {
    std::vector<const Die*> members;
    for (const Die* child : dump.children(dump.index_of(aggregate))) {
        const bool base = child->tag == "DW_TAG_inheritance";
        const bool data = child->tag == "DW_TAG_member" && !child->attribute("DW_AT_declaration");
        if (base || data) members.push_back(child);
    }
    return members;
}

std::set<std::uint64_t> repeated_functions(const DwarfDump& dump) {
    std::set<std::pair<std::string, std::uint64_t>> described;
    std::set<std::uint64_t> repeated;
    for (const Die& die : dump.dies) {
        // The first definition of each qualified name and entry address is kept, and every later
        // one is marked repeated; declarations and entries without a code span or a name are never
        // marked.
        if (die.tag != "DW_TAG_subprogram" || die.attribute("DW_AT_declaration")) continue;
        const auto span = code_span(die, address_size_of(dump, die));
        const auto name = qualified_name(dump, die);
        if (span && name && !described.insert({*name, span->entry}).second) repeated.insert(die.offset);
    }
    return repeated;
}

std::string member_name(const DwarfDump& dump, const Die& member) {
    // A base class has no DW_AT_name, so its name comes from its type, completed through
    // type_entry; it is empty when the type cannot be resolved.
    if (member.tag != "DW_TAG_inheritance") return member.text("DW_AT_name").value_or("");
    const auto type = member.reference("DW_AT_type");
    const Die* base = type ? type_entry(dump, *type) : nullptr;
    return base ? scope_name(dump, *base).value_or("") : "";
}

}  // namespace realcc
