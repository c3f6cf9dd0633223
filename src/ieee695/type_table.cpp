#include "ieee695/type_table.h"

#include <algorithm>

#include "ieee695/ieee_encoding.h"

namespace kestrix::ieee695 {

void TypeIndexMap::grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.used) slots_[slot_of(slot.key)] = slot;
}

void TypeIndexMap::insert_first(std::uint32_t key, std::size_t position) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    Slot& slot = slots_[slot_of(key)];
    if (slot.used) return;
    slot = Slot{key, true, position};
    ++count_;
}

void TypeIndexMap::clear() {
    if (slots_.size() > 8 * count_ + initial_slots)
        slots_.assign(initial_slots, Slot{});  // the large table is freed, not wiped
    else
        std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
}

void reset_type_table(IeeeTypeTable& table) {
    table.entries.clear();
    table.entries.emplace_back();
    table.committed = 0;
    table.by_type_index.clear();
}

ieee_type_entry& ready_entry(IeeeTypeTable& table) { return table.entries[table.committed]; }

void commit_ready_entry(IeeeTypeTable& table) {
    table.by_type_index.insert_first(ready_entry(table).type_index, table.committed);  // earliest wins
    ++table.committed;
    table.entries.emplace_back();
}

namespace {

// Member lists run while the next byte is below 0x80 (a name length); the
// code of the next record ends them. A list that reaches the end of the
// input has no such end: the record runs past the end.
bool member_follows(ByteCursor& cursor) {
    if (cursor.at_end()) cursor.fail();
    return !cursor.failed() && cursor.peek() < 0x80;
}

void read_enumerators(ieee_type_entry& type, ByteCursor& cursor) {
    while (member_follows(cursor)) {
        type_member member;
        read_ieee_name(cursor, member.name);
        member.value = read_ieee_number(cursor);
        type.members.push_back(std::move(member));
    }
}

void read_fields(ieee_type_entry& type, ByteCursor& cursor) {
    type.size = static_cast<std::uint16_t>(read_ieee_number(cursor));
    while (member_follows(cursor)) {
        type_member member;
        read_ieee_name(cursor, member.name);
        member.type_index = read_ieee_number(cursor);
        member.value = read_ieee_number(cursor);
        type.members.push_back(std::move(member));
    }
}

// More parameters than this are not listed: the record ends after the count.
constexpr std::uint32_t max_listed_parameters = 256;

void read_function_type(ieee_type_entry& type, ByteCursor& cursor) {
    cursor.skip(3);
    type.base_type = read_ieee_number(cursor);
    const std::uint32_t declared = read_ieee_number(cursor);
    type.size = static_cast<std::uint16_t>(declared);
    if (declared > max_listed_parameters) return;
    // Parameter type indexes up to a 0 byte; every number read moves on by
    // at least one byte, and a cut-off list fails the cursor.
    while (!cursor.failed() && cursor.peek() != 0) {
        type_member parameter;
        parameter.type_index = read_ieee_number(cursor);
        type.members.push_back(std::move(parameter));
    }
    cursor.skip(1);
}

void read_ty_record(ieee_type_entry& type, ByteCursor& cursor) {
    type.type_index = read_ieee_number(cursor);
    cursor.skip(1);           // the letter that introduces the name reference
    read_ieee_number(cursor);  // the type's name index, also given by the NN record
    type.letter = static_cast<TypeLetter>(cursor.u8());
    if (cursor.failed()) return;
    switch (type.letter) {
        case letter_small_pointer:
        case letter_large_pointer:
        case letter_typedef:
            type.base_type = read_ieee_number(cursor);
            break;
        case letter_enumeration:
            read_enumerators(type, cursor);
            break;
        case letter_structure:
        case letter_union:
            read_fields(type, cursor);
            break;
        case letter_array:
            type.base_type = read_ieee_number(cursor);
            type.size = static_cast<std::uint16_t>(read_ieee_number(cursor));
            break;
        case letter_bit_field:
            cursor.skip(1);
            type.size = static_cast<std::uint16_t>(read_ieee_number(cursor));
            type.base_type = read_ieee_number(cursor);
            break;
        case letter_procedure:
            read_function_type(type, cursor);
            break;
        default:  // void has no fields; other letters end the record here
            break;
    }
}

}  // namespace

void read_type_record(IeeeTypeTable& table, std::uint32_t code, ByteCursor& cursor) {
    ieee_type_entry& type = ready_entry(table);
    if (code == code_nn) {
        type.name_index = read_ieee_number(cursor);
        read_ieee_name(cursor, type.name);
    } else if (code == code_ty) {
        read_ty_record(type, cursor);
    }
}

}  // namespace kestrix::ieee695
