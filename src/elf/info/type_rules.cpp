// What the attributes of type entries write into the current entry (the one
// that last_entry designates) while a symbol is being built.
#include "elf/dwarf/dwarf_codes.h"
#include "elf/info/info_walk.h"

namespace kestrix::elf {

namespace {

void follow_from_current(InfoWalk& walk, const Attribute& attr) {
    follow_type_ref(walk, attr.number, walk.current().nest + 1);
}

void follow_and_restore(InfoWalk& walk, const Attribute& attr) {
    KeepCurrentEntry kept(walk);
    follow_from_current(walk, attr);
}

// Bit-field and size attributes shared by base types and members.
bool size_rule(struct_symbol_entry& entry, const Attribute& attr) {
    if (attr.is_small_constant(DW_AT_bit_offset)) {
        entry.kind |= BIT;
        entry.bit_off = attr.byte;
    } else if (attr.is_small_constant(DW_AT_bit_size)) {
        entry.kind |= BIT;
        entry.bit_size = attr.byte;
    } else if (attr.is_small_constant(DW_AT_byte_size)) {
        entry.one_byte = attr.byte;
    } else {
        return false;
    }
    return true;
}

void base_type_rule(struct_symbol_entry& entry, const Attribute& attr) {
    if (!size_rule(entry, attr) && attr.is_text(DW_AT_name)) set_entry_text(entry.typen, attr.text());
}

void pointer_rule(InfoWalk& walk, struct_symbol_entry& entry, const Attribute& attr) {
    if (!attr.is_reference(DW_AT_type)) return;
    entry.kind |= POINTER;
    follow_from_current(walk, attr);
}

void array_rule(InfoWalk& walk, struct_symbol_entry& entry, const Attribute& attr, std::size_t after_value,
                bool last_attribute) {
    entry.kind |= ARRAY;
    // The subranges are the entry's children: they are walked once, from
    // the first child, after the entry's last attribute (not from inside
    // the entry, where attribute bytes would be taken for entries).
    if (last_attribute) walk_children(walk, after_value, DW_TAG_subrange_type, entry.nest + 1);
    if (attr.is_reference(DW_AT_type)) follow_and_restore(walk, attr);
}

void subrange_rule(const InfoWalk& walk, struct_symbol_entry& entry, const Attribute& attr) {
    // Counted once the entry is read, where the rules say so (finish_entry).
    if (attr.name == DW_AT_count && !walk.rules.entries.subranges_counted_at_end) add_dimension(entry, attr.number);
}

// An enumeration's size and type; the name of one without DW_AT_type is
// given once the entry is read (finish_entry).
void enumeration_rule(InfoWalk& walk, struct_symbol_entry& entry, const Attribute& attr) {
    if (!walk.rules.entries.enumerations_typed) return;
    if (attr.name == DW_AT_byte_size && attr.form_class == FormClass::constant)
        entry.one_byte = static_cast<std::int32_t>(attr.number);
    else if (attr.is_reference(DW_AT_type))
        follow_from_current(walk, attr);
}

void structure_rule(struct_symbol_entry& entry, const Attribute& attr) {
    if (attr.name != DW_AT_byte_size) return;
    entry.kind |= STRUCT;
    entry.struct_len = static_cast<std::int32_t>(attr.number);
}

// A member's offset: the operand of a DW_OP_plus_uconst expression, or a
// constant where the rules take one.
bool member_offset(const InfoWalk& walk, const Attribute& attr, std::uint32_t& offset) {
    if (attr.is_expression(DW_AT_data_member_location) && attr.block_first == DW_OP_plus_uconst) {
        offset = static_cast<std::uint32_t>(attr.record.operand1);
        return true;
    }
    if (walk.rules.entries.constant_member_offsets && attr.name == DW_AT_data_member_location &&
        attr.form_class == FormClass::constant) {
        offset = attr.number;
        return true;
    }
    return false;
}

void member_rule(InfoWalk& walk, struct_symbol_entry& entry, const Attribute& attr) {
    if (size_rule(entry, attr)) return;
    std::uint32_t offset = 0;
    if (member_offset(walk, attr, offset)) {
        entry.ident = MEMBER;
        entry.location = offset;
        entry.has_location = 255;
    } else if (attr.is_text(DW_AT_name)) {
        set_entry_text(entry.name, attr.text());
    } else if (attr.is_reference(DW_AT_type)) {
        follow_from_current(walk, attr);
    }
}

}  // namespace

void apply_type_rule(InfoWalk& walk, std::uint32_t tag, const Attribute& attr, std::size_t after_value,
                     bool last_attribute) {
    struct_symbol_entry& entry = walk.current();
    switch (tag) {
        case DW_TAG_base_type: return base_type_rule(entry, attr);
        case DW_TAG_const_type:
        case DW_TAG_reference_type:
        case DW_TAG_typedef:
            if (attr.is_reference(DW_AT_type)) follow_from_current(walk, attr);
            return;
        case DW_TAG_pointer_type: return pointer_rule(walk, entry, attr);
        case DW_TAG_volatile_type:
            if (attr.is_reference(DW_AT_type)) follow_and_restore(walk, attr);
            return;
        case DW_TAG_array_type: return array_rule(walk, entry, attr, after_value, last_attribute);
        case DW_TAG_subrange_type: return subrange_rule(walk, entry, attr);
        case DW_TAG_enumeration_type: return enumeration_rule(walk, entry, attr);
        case DW_TAG_structure_type:
        case DW_TAG_union_type: return structure_rule(entry, attr);
        case DW_TAG_member: return member_rule(walk, entry, attr);
        default: return;
    }
}

}  // namespace kestrix::elf
