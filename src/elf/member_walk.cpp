/*
 * Walks a structure's members into the struct table without walking forever. admit_member takes
 * the next table entry for a member and records any member that lands in the last entry.
 * walk_structure_members keeps a stack of the structures being walked and a set of those walked
 * when the table was already full. clear_member_walk empties both sets.
 */
#include "elf/member_walk.h"

#include <algorithm>

#include "elf/dwarf_codes.h"
#include "elf/info_walk.h"

namespace kestrix::elf {

namespace {

constexpr int last_table_entry = struct_table_size - 1;

bool table_full(const InfoWalk& walk) { return walk.symbol.highest_entry >= last_table_entry; }

bool is_open(const MemberWalk& members, std::size_t structure) {
    return std::find(members.open_structures.rbegin(), members.open_structures.rend(), structure) !=
           members.open_structures.rend();
}

// A fresh set rather than clear(), which would also sweep every bucket that
// an earlier, larger symbol left behind.
void empty_set(std::unordered_set<std::size_t>& set) {
    if (!set.empty()) std::unordered_set<std::size_t>().swap(set);
}

}  // namespace

void clear_member_walk(MemberWalk& members) {
    empty_set(members.overflow_members);
    empty_set(members.walked_when_full);
}

bool admit_member(InfoWalk& walk, std::size_t position, int depth) {
    MemberWalk& members = walk.symbol.members;
    // Once the table is full, a member already written into the last entry is refused.
    if (table_full(walk) && members.overflow_members.count(position) != 0) return false;
    walk.symbol.highest_entry = next_struct_entry(walk.run, walk.symbol.highest_entry);
    walk.symbol.last_entry = walk.symbol.highest_entry;
    struct_symbol_entry& member = walk.current();
    member.nest = depth;
    member.die_pos = position;
    // With struct_table_size 4, the member that lands in entry 3 is recorded.
    if (walk.symbol.last_entry == last_table_entry) members.overflow_members.insert(position);
    return true;
}

void walk_structure_members(InfoWalk& walk, std::size_t structure, std::size_t children) {
    MemberWalk& members = walk.symbol.members;
    // A structure that is open on the stack, or that was already walked with a full table, is not
    // walked again.
    if (is_open(members, structure) || members.walked_when_full.count(structure) != 0) return;
    const bool full_before = table_full(walk);
    members.open_structures.push_back(structure);
    walk_children(walk, children, DW_TAG_member, walk.current().nest + 1);
    members.open_structures.pop_back();
    if (full_before) members.walked_when_full.insert(structure);
}

}  // namespace kestrix::elf
