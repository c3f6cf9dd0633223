/*
 * Decides, member by member, which structure and union members get a table entry for the symbol
 * being built, and keeps repeated walks of one structure from writing nothing at great cost.
 * walk_structure_members pushes the structure on open_structures, lets walk_children visit its
 * members, whose entries go through admit_member, then pops it. MemberWalk's sets and ended flag
 * last for one symbol and are reset by clear_member_walk. note_table_full counts each cut symbol,
 * add_table_full_cuts merges the counts of later units, and report_table_full reports them once.
 */
#include "elf/info/member_walk.h"

#include <algorithm>

#include "driver/messages_bounds.h"
#include "driver/notices.h"
#include "elf/container/module_notices.h"
#include "elf/dwarf/dwarf_codes.h"
#include "elf/format_text.h"
#include "elf/info/info_walk.h"

namespace kestrix::elf {

namespace {

constexpr int last_table_entry = struct_table_size - 1;

// Full once the highest entry in use is the last index; a symbol never grows past it.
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
    members.ended = false;
}

bool admit_member(InfoWalk& walk, std::size_t position, int depth) {
    MemberWalk& members = walk.symbol.members;
    if (members.ended) return false;
    if (table_full(walk)) {
        // The standard reading ends the symbol's walk at a full table; the
        // default one goes on writing into the last entry.
        if (walk.rules.entries.full_table_ends_walk) {
            members.ended = true;
            return false;
        }
        // Only at a full table: a member already written into the last entry is not written again.
        if (members.overflow_members.count(position) != 0) return false;
    }
    walk.symbol.highest_entry = next_struct_entry(walk.run, walk.symbol.highest_entry);
    walk.symbol.last_entry = walk.symbol.highest_entry;
    struct_symbol_entry& member = walk.current();
    member.nest = depth;
    member.die_pos = position;
    // The member that takes the last entry is recorded too, so the check above turns it away on
    // its next visit.
    if (walk.symbol.last_entry == last_table_entry) members.overflow_members.insert(position);
    return true;
}

void walk_structure_members(InfoWalk& walk, std::size_t structure, std::size_t children, bool has_children) {
    MemberWalk& members = walk.symbol.members;
    if (!has_children && walk.rules.entries.childless_structures_empty) return;
    // is_open stops a structure met beneath its own members, so a linked-list node's next pointer
    // gets no members.
    if (members.ended || is_open(members, structure) || members.walked_when_full.count(structure) != 0) return;
    const bool full_before = table_full(walk);
    members.open_structures.push_back(structure);
    walk_children(walk, children, DW_TAG_member, walk.current().nest + 1);
    members.open_structures.pop_back();
    // Only a walk begun with the table already full is known to write nothing new; one begun with
    // free entries may have filled some.
    if (full_before && !members.ended) members.walked_when_full.insert(structure);
}

void note_table_full(InfoWalk& walk) {
    if (!walk.symbol.members.ended) return;
    // Post-increment: the name is kept only for the first symbol cut.
    if (walk.table_full.symbols++ == 0) walk.table_full.first = walk.entry(0).name;
}

void add_table_full_cuts(TableFullCuts& total, const TableFullCuts& later) {
    if (later.symbols == 0) return;
    // Keeps the earliest unit's first name when the totals already hold one.
    if (total.symbols == 0) total.first = later.first;
    total.symbols += later.symbols;
}

void report_table_full(InfoWalk& walk) {
    const TableFullCuts& cuts = walk.table_full;
    if (cuts.symbols == 0) return;
    if (walk.run.console) walk.run.console->write(messages::struct_table_overflow);
    const std::string name = quoted(cuts.first);
    std::string count;
    append_decimal(count, static_cast<std::int64_t>(cuts.symbols));
    walk.run.notices.push_back(cuts.symbols == 1 ? format_text(notices::struct_table_full_one, name.c_str())
                                                 : format_text(notices::struct_table_full, count.c_str(), name.c_str()));
}

}  // namespace kestrix::elf
