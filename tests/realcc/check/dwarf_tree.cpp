/*
 * Reads where code and data lie out of a parsed DWARF dump. Entries are found by walking parent
 * indices upward through dump.dies, and definitions or concrete instances are followed to their
 * origins by reference. code_span turns ranges or low/high pc attributes into one span, and checks
 * each address with discarded_address against the unit's address size. Location expressions are
 * split into comma-separated operations. A leading DW_OP_addr or DW_OP_addrx becomes an address;
 * for DW_OP_addrx this goes through the address table that the unit's DW_AT_addr_base selects.
 * Every upward or origin walk is bounded, so a looped tree ends rather than spinning.
 */
#include "dwarf_tree.h"

#include <algorithm>
#include <sstream>

namespace realcc {

namespace {

// Longest chain of origins followed: a definition completes a declaration,
// a concrete instance refers to its abstract instance; more is a loop.
constexpr int max_origin_depth = 8;

// Deepest nesting of entries looked through for a holder: far above what a
// C function's blocks reach.
constexpr int max_holder_depth = 256;

bool is_address_form(const std::string& form) {
    // Each form beginning with DW_FORM_addrx, matched by prefix, holds an address rather than an
    // offset from low_pc.
    return form == "DW_FORM_addr" || form.rfind("DW_FORM_addrx", 0) == 0 || form == "DW_FORM_GNU_addr_index";
}

bool is_expression_form(const std::string& form) {
    // exprloc and each form beginning with DW_FORM_block (block1, block2, block4 by prefix) carry
    // a location expression; any other form yields nothing from single_operation or
    // leading_address.
    return form == "DW_FORM_exprloc" || form.rfind("DW_FORM_block", 0) == 0;
}

std::vector<std::string> operations(const std::string& expression) {
    std::vector<std::string> result;
    std::istringstream in(expression);
    std::string op;
    // Pieces are split at commas and lose leading spaces and newlines, and a piece left blank is
    // dropped, so "DW_OP_addr 0x10, DW_OP_piece 0x4" gives two operations.
    while (std::getline(in, op, ',')) {
        const std::size_t first = op.find_first_not_of(" \n");
        if (first != std::string::npos) result.push_back(op.substr(first));
    }
    return result;
}

}  // namespace

bool discarded_address(std::uint64_t address, int address_size) {
    // All ones in the address size: with 4 bytes that is 0xffffffff, so 0xfffffffe, 0xffffffff and
    // 0 count as discarded; sizes of 8 or more take the full 64 bits because a shift by 64 is
    // undefined.
    const std::uint64_t all_ones = address_size >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * address_size)) - 1;
    return address == 0 || address >= all_ones - 1;
}

int address_size_of(const DwarfDump& dump, const Die& die) {
    // A unit index outside dump.units falls back to 4-byte addresses.
    return die.unit < static_cast<int>(dump.units.size()) ? dump.units[die.unit].address_size : 4;
}

const Die& unit_entry_of(const DwarfDump& dump, const Die& die) {
    const Die* at = &die;
    // Climbs parents to the root entry; after max_holder_depth steps it stops at whatever entry it
    // has reached.
    for (int depth = 0; at->parent != Die::no_parent && depth < max_holder_depth; ++depth) at = &dump.dies[at->parent];
    return *at;
}

std::optional<CodeSpan> code_span(const Die& die, int address_size) {
    CodeSpan span;
    bool found = false;
    std::optional<std::uint64_t> first_start;
    // When DW_AT_ranges is present it alone decides the span; low_pc and high_pc are then
    // consulted only for the entry.
    if (die.attribute("DW_AT_ranges")) {
        for (const auto& range : die.ranges("DW_AT_ranges")) {
            // Empty or reversed ranges and ranges starting at a discarded address are skipped; the
            // first kept one, in listed order, supplies the default entry.
            if (range.end <= range.begin || discarded_address(range.begin, address_size)) continue;
            if (!first_start) first_start = range.begin;
            span.low = found ? std::min(span.low, range.begin) : range.begin;
            span.high = found ? std::max(span.high, range.end) : range.end;
            found = true;
        }
    } else if (auto low = die.number("DW_AT_low_pc")) {
        if (discarded_address(*low, address_size)) return std::nullopt;
        const DumpAttribute* high = die.attribute("DW_AT_high_pc");
        auto high_value = die.number("DW_AT_high_pc");
        // A low_pc without a readable high_pc yields no span.
        if (!high || !high_value) return std::nullopt;
        span.low = *low;
        // A constant high_pc is a length: low 0x10000 with high 0x40 gives [0x10000, 0x10040).
        span.high = is_address_form(high->form) ? *high_value : *low + *high_value;
        first_start = *low;
        // A length of zero leaves found false, so no span.
        found = span.high > span.low;
    }
    if (!found) return std::nullopt;
    span.entry = *first_start;
    // A kept low_pc overrides the first range start even when the ranges set the span.
    if (auto low = die.number("DW_AT_low_pc"); low && !discarded_address(*low, address_size)) span.entry = *low;
    if (const DumpAttribute* entry = die.attribute("DW_AT_entry_pc")) {
        // A constant entry_pc is an offset from the entry chosen so far: 0x8 past low_pc 0x10000
        // gives 0x10008.
        if (auto value = die.number("DW_AT_entry_pc"))
            span.entry = is_address_form(entry->form) ? *value : span.entry + *value;
    }
    return span;
}

bool is_unit(const std::string& tag) {
    return tag == "DW_TAG_compile_unit" || tag == "DW_TAG_partial_unit" || tag == "DW_TAG_type_unit" ||
           tag == "DW_TAG_skeleton_unit";
}

const Die* holder_of(const DwarfDump& dump, const Die& die) {
    const Die* at = &die;
    // Starts at the parent, so an entry is never its own holder; nullptr when the root is passed
    // without a match or the depth bound runs out.
    for (int depth = 0; at->parent != Die::no_parent && depth < max_holder_depth; ++depth) {
        at = &dump.dies[at->parent];
        if (at->tag == "DW_TAG_subprogram" || at->tag == "DW_TAG_inlined_subroutine" || is_unit(at->tag)) return at;
    }
    return nullptr;
}

const Die* origin_of(const DwarfDump& dump, const Die& die) {
    // DW_AT_specification is tried first; a reference that does not resolve in the dump falls
    // through to DW_AT_abstract_origin.
    for (const char* attribute : {"DW_AT_specification", "DW_AT_abstract_origin"}) {
        if (auto ref = die.reference(attribute)) {
            if (const Die* origin = dump.at(*ref)) return origin;
        }
    }
    return nullptr;
}

std::optional<std::string> name_through_origin(const DwarfDump& dump, const Die& die) {
    const Die* at = &die;
    // The entry itself is the first of max_origin_depth steps; the nearest entry along the chain
    // that carries a name wins.
    for (int depth = 0; at && depth < max_origin_depth; ++depth) {
        if (auto name = at->text("DW_AT_name")) return name;
        at = origin_of(dump, *at);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> type_through_origin(const DwarfDump& dump, const Die& die) {
    const Die* at = &die;
    // Same walk as name_through_origin: the nearest DW_AT_type along the chain wins.
    for (int depth = 0; at && depth < max_origin_depth; ++depth) {
        if (auto type = at->reference("DW_AT_type")) return type;
        at = origin_of(dump, *at);
    }
    return std::nullopt;
}

bool external_through_origin(const DwarfDump& dump, const Die& die) {
    const Die* at = &die;
    for (int depth = 0; at && depth < max_origin_depth; ++depth) {
        // Only the presence of DW_AT_external is tested, not its value.
        if (at->attribute("DW_AT_external")) return true;
        at = origin_of(dump, *at);
    }
    return false;
}

bool has_location(const Die& die) {
    const DumpAttribute* location = die.attribute("DW_AT_location");
    // A location whose text is only spaces and newlines counts as none.
    return location && location->value.find_first_not_of(" \n") != std::string::npos;
}

std::optional<std::string> single_operation(const Die& die, const std::string& attribute) {
    const DumpAttribute* a = die.attribute(attribute);
    // Only an expression form counts, so a location given in any other form yields nothing.
    if (!a || !is_expression_form(a->form)) return std::nullopt;
    const auto ops = operations(a->value);
    // Expressions of zero or of several operations are rejected.
    if (ops.size() != 1) return std::nullopt;
    return ops.front();
}

namespace {

// The address that one operation of `die`'s location puts: DW_OP_addr, or
// DW_OP_addrx through the unit's address table.
std::optional<std::uint64_t> address_operation(const DwarfDump& dump, const Die& die, const std::string& op) {
    std::istringstream in(op);
    std::string name, operand;
    in >> name >> operand;
    std::uint64_t value = 0;
    try {
        // Base 0 lets stoull read both "0x30" and decimal; a missing or unreadable operand throws
        // and yields nothing.
        value = std::stoull(operand, nullptr, 0);
    } catch (...) {
        return std::nullopt;
    }
    if (name == "DW_OP_addr") return value;
    if (name != "DW_OP_addrx" && name != "DW_OP_GNU_addr_index") return std::nullopt;
    // llvm-dwarfdump shows the index: the address is in the unit's table.
    const auto base = unit_entry_of(dump, die).number("DW_AT_addr_base");
    // The table is chosen by the unit entry's DW_AT_addr_base; with no base, no such table, or an
    // index past the table's end, nothing is returned.
    auto table = dump.address_tables.find(base.value_or(0));
    if (!base || table == dump.address_tables.end() || value >= table->second.size()) return std::nullopt;
    return table->second[value];
}

}  // namespace

std::optional<std::uint64_t> fixed_address(const DwarfDump& dump, const Die& die) {
    // Unlike leading_address, a location with any operation besides the address one gives nothing.
    const auto op = single_operation(die, "DW_AT_location");
    if (!op) return std::nullopt;
    return address_operation(dump, die, *op);
}

std::optional<std::uint64_t> leading_address(const DwarfDump& dump, const Die& die) {
    const DumpAttribute* a = die.attribute("DW_AT_location");
    if (!a || !is_expression_form(a->form)) return std::nullopt;
    const auto ops = operations(a->value);
    if (ops.empty()) return std::nullopt;
    // Only the first operation is read; the DW_OP_piece operations after it are ignored.
    return address_operation(dump, die, ops.front());
}

}  // namespace realcc
