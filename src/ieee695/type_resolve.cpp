#include "ieee695/type_resolve.h"

#include <utility>
#include <vector>

#include "ieee695/ieee_symbols.h"

namespace kestrix::ieee695 {

namespace {

// Bits of `kind` that the records do not show as words.
constexpr std::uint32_t kind_function = 0x20;
constexpr std::uint32_t kind_typedef = 0x40;
constexpr std::uint32_t kind_enum = 0x80;
constexpr std::uint32_t kind_void = 0x100;

struct BasicType {
    std::uint32_t index;
    const char* name;
    std::int32_t size;  // 0: the size is not set
};

constexpr BasicType basic_types[] = {
    {3, "unsigned char", 1},  {5, "unsigned short", 2}, {7, "unsigned long", 4}, {10, "float", 4},
    {11, "double", 8},        {15, "void", 0},          {16, "signed int", 2},   {18, "unsigned int", 2},
    {19, "signed char", 1},   {20, "signed long", 4},   {23, "signed short", 2}, {26, "double", 8},
};

// A bit-field member's offset counts bits: turn it into the byte offset of
// the storage unit (one_byte bytes) holding it and the bit offset inside
// that unit. When the unit's size is unknown (one_byte 0: an unknown or
// void underlying type) the unit is taken to be one byte, so the member is
// placed at the byte holding its first bit.
void place_bit_field(struct_symbol_entry& entry) {
    const std::int32_t unit_bits = entry.one_byte > 0 ? entry.one_byte * 8 : 8;
    const std::int32_t bit_offset = static_cast<std::int32_t>(entry.location);
    const std::int32_t bit_off = bit_offset % unit_bits;
    entry.bit_off = static_cast<std::uint32_t>(bit_off);
    entry.location = static_cast<std::uint32_t>(bit_offset / 8 - bit_off / 8);
}

void report_cut(IeeeState& state, SymbolCut cut) {
    report_symbol_cut(state.run(), state.cuts_reported, cut, state.symbols[0].name);
}

void append_members(IeeeState& state, std::size_t owner, std::size_t type_pos) {
    ResolveMarks& marks = state.marks;
    const std::vector<type_member>& members = state.types.entries[type_pos].members;
    if (marks.expanding[type_pos]) return;
    if (marks.struct_depth >= max_struct_depth) {
        if (!members.empty()) report_cut(state, SymbolCut::struct_depth);
        return;
    }
    marks.expanding[type_pos] = 1;
    ++marks.struct_depth;
    for (const type_member& member : members) {
        if (state.symbols.size() >= max_symbol_entries) {
            report_cut(state, SymbolCut::entries);
            break;
        }
        const std::size_t index = state.symbols.size();
        const std::int32_t nest = state.symbols[owner].nest + 1;
        struct_symbol_entry& added = state.symbols.emplace_back();
        added.nest = nest;
        added.ident = MEMBER;
        added.location = member.value;
        set_entry_text(added.name, member.name);
        if (auto found = find_ieee_type(state.types, member.type_index)) {
            resolve_type_chain(state, index, *found);
            struct_symbol_entry& resolved = state.symbols[index];
            if (resolved.kind & BIT) place_bit_field(resolved);
        } else {
            name_basic_type(state.symbols[index], member.type_index);
        }
    }
    marks.expanding[type_pos] = 0;
    --marks.struct_depth;
}

void apply_type(IeeeState& state, std::size_t entry, std::size_t type_pos) {
    const ieee_type_entry& type = state.types.entries[type_pos];
    struct_symbol_entry& e = state.symbols[entry];
    switch (type.letter) {
        case letter_small_pointer:
            e.kind |= POINTER;
            e.one_byte = 2;
            break;
        case letter_large_pointer:
            e.kind |= POINTER;
            e.one_byte = 4;
            break;
        case letter_structure:
        case letter_union:
            e.kind |= STRUCT;
            e.struct_len = type.size;
            if (e.name.empty()) set_entry_text(e.name, type.name);
            append_members(state, entry, type_pos);  // may move the entries
            break;
        case letter_array:
            e.kind |= ARRAY;
            add_dimension(e, std::uint32_t{type.size} + 1);
            break;
        case letter_bit_field:
            e.kind |= BIT;
            e.bit_size = type.size;
            break;
        case letter_procedure:
            e.kind |= kind_function;
            break;
        case letter_typedef:
            e.kind |= kind_typedef;
            break;
        case letter_enumeration:
            e.kind |= kind_enum;
            break;
        case letter_void:
            e.kind |= kind_void;
            break;
        default:
            break;
    }
}

}  // namespace

void name_basic_type(struct_symbol_entry& entry, std::uint32_t type_index) {
    for (const BasicType& basic : basic_types) {
        if (basic.index != type_index) continue;
        entry.typen.assign(basic.name);
        if (basic.size != 0 && !(entry.kind & POINTER)) entry.one_byte = basic.size;
        return;
    }
    entry.typen.assign("void");
}

void resolve_type_chain(IeeeState& state, std::size_t entry, std::size_t type_pos) {
    ResolveMarks& marks = state.marks;
    if (marks.chain.size() < state.types.entries.size()) {
        marks.chain.resize(state.types.entries.size());
        marks.expanding.resize(state.types.entries.size());
    }
    const std::uint64_t serial = ++marks.chain_serial;
    // Types this chain applied, with the mark each had before, put back at
    // the end so that the chains of enclosing entries keep theirs. Members
    // resolved while this chain applies its types push theirs above and
    // take them off again before it goes on.
    const std::size_t first_applied = marks.applied.size();
    state.symbols[entry].kind = 0;
    std::size_t current = type_pos;
    for (;;) {
        marks.applied.emplace_back(current, marks.chain[current]);
        marks.chain[current] = serial;
        apply_type(state, entry, current);
        const std::uint32_t base = state.types.entries[current].base_type;
        if (base < first_defined_type) break;
        const auto next = find_ieee_type(state.types, base);
        if (!next || marks.chain[*next] == serial) break;
        if (marks.applied.size() - first_applied >= max_chain_length) {
            report_cut(state, SymbolCut::type_chain);
            break;
        }
        current = *next;
    }
    name_basic_type(state.symbols[entry], state.types.entries[current].base_type);
    while (marks.applied.size() > first_applied) {
        marks.chain[marks.applied.back().first] = marks.applied.back().second;
        marks.applied.pop_back();
    }
}

void begin_ieee_symbol(IeeeState& state, std::string_view name, std::uint32_t type_index) {
    restart_symbol_table(state);
    set_entry_text(state.symbols[0].name, name);
    if (auto found = find_ieee_type(state.types, type_index))
        resolve_type_chain(state, 0, *found);
    else
        name_basic_type(state.symbols[0], type_index);
}

}  // namespace kestrix::ieee695
