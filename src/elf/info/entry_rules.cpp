// The rules that need a whole entry, or an entry that another one refers
// to (EntryRules): bounds of subranges, bit offsets of DWARF 4 and 5, names
// and types taken over through DW_AT_specification and
// DW_AT_abstract_origin, declarations that are no symbols.
#include "elf/dwarf/dwarf_codes.h"
#include "elf/info/info_walk.h"
#include "elf/dwarf/leb128.h"

namespace kestrix::elf {

namespace {

// Entries followed through DW_AT_specification and DW_AT_abstract_origin
// from one entry, at most: GCC writes chains of two (a concrete instance,
// its abstract instance, the declaration).
constexpr int max_origin_chain = 8;

// What an entry that another one completes holds.
struct OriginFacts {
    std::string name;
    std::uint8_t external = 0;
    bool has_type = false;
    std::uint64_t type = 0;
};

// Reads the name, external flag and type of the entry at `offset` (from the
// start of ".debug_info"), and of the entries it names in turn, the nearest
// winning.
OriginFacts read_origin(InfoWalk& walk, std::uint64_t offset) {
    OriginFacts facts;
    FormValue value;
    for (int step = 0; step < max_origin_chain; ++step) {
        if (offset >= walk.section_end - walk.section_start) break;
        ByteCursor cursor = info_cursor(walk, walk.section_start + static_cast<std::size_t>(offset));
        const AbbrevDecl* decl = find_abbrev(walk.unit.abbrevs, read_uleb128(cursor));
        if (!decl) break;
        bool next = false;
        for (const DeclaredAttribute& spec : declared_attributes(walk.unit.abbrevs, *decl)) {
            if (spec.cut_off || cursor.failed()) break;
            read_attribute_value(walk.elf, walk.unit.encoding, cursor, spec, value, ValueText::strings);
            const FormClass cls = value.form_class;
            if (spec.name == DW_AT_name && cls == FormClass::string && facts.name.empty()) {
                facts.name = value.text;
            } else if (spec.name == DW_AT_external && cls == FormClass::flag && facts.external == 0) {
                facts.external = static_cast<std::uint8_t>(value.number);
            } else if (spec.name == DW_AT_type && cls == FormClass::reference && !facts.has_type) {
                facts.has_type = true;
                facts.type = value.number;
            } else if ((spec.name == DW_AT_specification || spec.name == DW_AT_abstract_origin) &&
                       cls == FormClass::reference && value.number != offset) {
                offset = value.number;
                next = true;
            }
        }
        if (!next) break;
    }
    return facts;
}

void count_subrange(struct_symbol_entry& entry, const EntryFacts& facts) {
    std::uint64_t count = 0;  // an array of unknown bound has no elements
    if (facts.has_count)
        count = facts.count;
    else if (facts.has_upper && !facts.bound_unknown)
        count = facts.upper + 1 - facts.lower;
    add_dimension(entry, static_cast<std::uint32_t>(count));
}

// DW_AT_data_bit_offset counts from the start of the structure in the
// order of the bits in memory; DWARF 2's bit_off counts from the most
// significant bit of the storage unit (an object of the member's type that
// holds the field), and the member's offset is that unit's.
void convert_data_bit_offset(InfoWalk& walk, struct_symbol_entry& member, const EntryFacts& facts) {
    const std::uint64_t unit_bytes = facts.has_byte_size ? facts.byte_size : static_cast<std::uint64_t>(member.one_byte);
    const std::uint64_t unit_bits = unit_bytes * 8;
    if (unit_bits == 0) return;
    const std::uint64_t within = facts.data_bit_offset % unit_bits;
    member.kind |= BIT;
    member.location = static_cast<std::uint32_t>(facts.data_bit_offset / unit_bits * unit_bytes);
    const bool big_endian = walk.elf.file.byte_order == ByteOrder::big;
    member.bit_off = static_cast<std::uint32_t>(big_endian ? within : unit_bits - within - facts.bit_size);
}

// Clang writes DW_AT_external after DW_AT_low_pc: whether a function is
// external is known once its entry is read.
void settle_program_class(InfoWalk& walk) {
    struct_symbol_entry& symbol = walk.entry(0);
    if (symbol.ident == PROGRAM || symbol.ident == S_PROGRAM) set_program_class(symbol, walk.unit.scope);
}

}  // namespace

void note_entry_fact(EntryFacts& facts, const Attribute& attr) {
    const bool constant = attr.form_class == FormClass::constant;
    const std::uint64_t number = attr.value->number;
    switch (attr.name) {
        case DW_AT_location:
        case DW_AT_low_pc:
        case DW_AT_const_value: facts.located = true; break;
        case DW_AT_declaration: facts.declaration = number != 0; break;
        case DW_AT_type: facts.own_type = true; break;
        case DW_AT_count:
            facts.has_count = constant;
            facts.count = number;
            break;
        case DW_AT_upper_bound:
            facts.has_upper = true;
            facts.bound_unknown = !constant;
            facts.upper = number;
            break;
        case DW_AT_lower_bound: facts.lower = constant ? number : 0; break;
        case DW_AT_data_bit_offset:
            facts.has_data_bit_offset = constant;
            facts.data_bit_offset = number;
            break;
        case DW_AT_byte_size:
            facts.has_byte_size = constant;
            facts.byte_size = number;
            break;
        case DW_AT_bit_size: facts.bit_size = number; break;
        default: break;
    }
}

void apply_origin(InfoWalk& walk, std::uint32_t tag, const Attribute& attr, EntryFacts& facts) {
    if (attr.form_class != FormClass::reference) return;
    if (tag != DW_TAG_variable && tag != DW_TAG_subprogram && tag != DW_TAG_formal_parameter) return;
    const OriginFacts origin = read_origin(walk, attr.value->number);
    struct_symbol_entry& symbol = walk.entry(0);
    if (symbol.name.empty() && !origin.name.empty()) set_entry_text(symbol.name, origin.name);
    if (symbol.external == 0) symbol.external = origin.external;
    facts.has_origin_type = origin.has_type;
    facts.origin_type = origin.type;
}

namespace {

// A variable, function or parameter met in stored order.
void finish_symbol_entry(InfoWalk& walk, std::uint32_t tag, const EntryFacts& facts) {
    const EntryRules& rules = walk.rules.entries;
    // A declaration without a location is no symbol.
    if (rules.unlocated_declarations_dropped && facts.declaration && !facts.located) {
        clear_struct_table(walk, ClearMode::next_symbol);
        return;
    }
    if (rules.program_class_at_end && tag == DW_TAG_subprogram) settle_program_class(walk);
    if (walk.building_symbol() && !facts.own_type && facts.has_origin_type) {
        KeepCurrentEntry kept(walk);
        follow_type_ref(walk, static_cast<std::uint32_t>(facts.origin_type), walk.entry(0).nest + 1);
    }
}

}  // namespace

void finish_entry(InfoWalk& walk, std::uint32_t tag, const EntryFacts& facts, int depth) {
    const EntryRules& rules = walk.rules.entries;
    // Type entries write the symbol being built; met in stored order, with
    // no symbol, they write nothing.
    const bool building = walk.building_symbol();
    switch (tag) {
        case DW_TAG_subrange_type:
            if (building && rules.subranges_counted_at_end) count_subrange(walk.current(), facts);
            break;
        case DW_TAG_enumeration_type:
            if (building && rules.enumerations_typed && !facts.own_type && walk.current().typen.empty())
                set_entry_text(walk.current().typen, "int");
            break;
        case DW_TAG_pointer_type:
            // A pointer to void has no DW_AT_type; it is a pointer all the same.
            if (building && rules.void_pointers && !facts.own_type) walk.current().kind |= POINTER;
            break;
        case DW_TAG_member:
            if (rules.data_bit_offsets && facts.own_entry >= 0 && facts.has_data_bit_offset)
                convert_data_bit_offset(walk, walk.entry(facts.own_entry), facts);
            break;
        case DW_TAG_variable:
        case DW_TAG_subprogram:
        case DW_TAG_formal_parameter:
            if (depth == 0) finish_symbol_entry(walk, tag, facts);
            break;
        default: break;
    }
}

}  // namespace kestrix::elf
