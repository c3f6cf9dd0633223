// Which structure and union members the walk writes for a symbol, and
// where it stops:
// - the members of a type are written wherever the type is used: two
//   members of one structure type, or two variables of it, each get the
//   type's members;
// - a structure or union met again beneath its own members (through a
//   pointer, an array, a typedef, const or volatile, a nested structure)
//   keeps its own attributes (STRUCT, struct_len) but its members are not
//   walked again: a linked-list node's next pointer gets no members;
// - past the table's last entry the default reading writes every further
//   member into that entry, each member at most once per symbol; the
//   standard reading ("-g") ends the symbol's walk instead, keeping the 256
//   entries written, and says once at the end of the pass how many symbols
//   were cut so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace kestrix::elf {

struct InfoWalk;

// What the member walk keeps for the symbol being built.
struct MemberWalk {
    // The structure and union entries (their positions, just after their
    // codes) whose members are being walked, outermost first. At most one
    // per nested reference followed, so a plain list searched from its end.
    std::vector<std::size_t> open_structures;
    // Default reading: members written into the last entry of a full table.
    // They count as written, so they are not walked again.
    std::unordered_set<std::size_t> overflow_members;
    // Structures whose members were all walked with the table already full.
    // A full table takes no new entry, and every member met then either went
    // through the last entry or ended the walk: walking such a structure
    // again writes nothing. Without this, a structure of many members used
    // side by side many times would be walked once per use.
    std::unordered_set<std::size_t> walked_when_full;
    // Standard reading: a member found the table full, and the walk of the
    // symbol has ended.
    bool ended = false;
};

// Symbols that the standard reading wrote with a full table (their members
// past the last entry left out): how many, and the first one's name.
struct TableFullCuts {
    std::uint64_t symbols = 0;
    std::string first;
};

// Starts the member walk afresh for the next symbol; costs in proportion to
// what the previous symbol added.
void clear_member_walk(MemberWalk& members);

// Before a member entry at `position` is read for the symbol being built:
// gives it the next entry of the table, with `depth` as its nest, and
// returns true; or false when the member is not written (it went through
// the last entry already, or the walk has ended).
bool admit_member(InfoWalk& walk, std::size_t position, int depth);

// Walks the members of the structure or union whose entry begins at
// `structure` and whose children begin at `children`, unless it is one
// whose members are being walked already, or walking it would write nothing.
// `has_children`: what the entry's declaration says. The default reading
// walks on from after the entry either way; the standard reading takes an
// entry without children (a declaration: struct s;) to have no members,
// rather than walking on through the entries after it.
void walk_structure_members(InfoWalk& walk, std::size_t structure, std::size_t children, bool has_children);

// True once the symbol's walk has ended: nothing more is followed or walked.
inline bool member_walk_ended(const MemberWalk& members) { return members.ended; }

// Counts the symbol about to be written when its walk ended with a full
// table.
void note_table_full(InfoWalk& walk);

// `later` (the cuts of units after those of `total`) added to `total`.
void add_table_full_cuts(TableFullCuts& total, const TableFullCuts& later);

// At the end of the pass: the overflow message once, and the notice with the
// number of symbols cut and the first one's name, when any was.
void report_table_full(InfoWalk& walk);

}  // namespace kestrix::elf
