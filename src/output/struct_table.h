// The struct symbol table: one symbol of the converted program with an
// entry for every structure or union member its type reaches, written to the
// symbol file as struct records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/out_stream.h"
#include "driver/run_state.h"
#include "driver/trace.h"

namespace kestrix {

// Symbol classes (`ident`).
enum : std::uint32_t {
    LABEL = 1,
    VARIABLE = 2,
    MEMBER = 4,
    PROGRAM = 8,
    S_PROGRAM = 16,
    LOCAL_S = 32,
    LOCAL_R = 64,
    LOCAL_F = 128,
    UNIT = 256,
    NON = 512,
};

// Type-kind flag bits (`kind`); none set means SIMPLE.
enum : std::uint32_t {
    ARRAY = 1,
    POINTER = 2,
    STRUCT = 4,
    BIT = 8,
};

// Texts of an entry hold at most this many characters.
constexpr std::size_t entry_text_limit = 1024;
constexpr int floc_rows = 48;

// clear_entry() resets the fields one by one: a field added here is reset
// there too.
struct struct_symbol_entry {
    std::int32_t nest = 0;
    std::size_t die_pos = 0;  // ELF: where the member's entry begins; 0 when none
    std::string name;         // empty: the entry is not written
    std::string typen;        // empty stands for void
    std::uint32_t ident = 0;
    std::uint32_t kind = 0;
    std::array<std::int32_t, 7> ele{};  // ele[0] dimensions recorded, ele[1..6] element counts
    std::uint32_t external = 0;
    std::uint8_t has_location = 0;  // 255 once a location was stored
    std::uint32_t location = 0;
    std::uint32_t fstart = 0;
    std::uint32_t fend = 0;
    std::int32_t one_byte = 0;
    std::int32_t total_byte = 0;
    std::int32_t struct_len = 0;
    std::uint32_t bit_off = 0;
    std::uint32_t bit_size = 0;
    std::string regn;
    std::uint32_t regcode = 0;
    std::int32_t regop1 = 0;
    std::int32_t regop2 = 0;
    // Location list: floc[column][row], columns begin, end, code, operand.
    std::array<std::array<std::uint32_t, floc_rows>, 4> floc{};
    // Set by a writer of rows after the first (a location list): only then
    // does clear_entry() clear all the rows rather than the first alone,
    // which saves zeroing 768 bytes for every entry of every symbol.
    bool floc_past_first_row = false;

    bool operator==(const struct_symbol_entry&) const = default;
};

// Stores `text` into an entry text, cut to the entry's capacity.
void set_entry_text(std::string& field, std::string_view text);

// Resets an entry to all zero and empty texts, keeping its string capacity.
void clear_entry(struct_symbol_entry& entry);

// Dimensions an entry records (ele[1] to ele[6]).
constexpr int max_dimensions = 6;

// One more array dimension of `count` elements. The counts of a seventh and
// later dimension are multiplied into the sixth: in row-major order
// [..][a][b] lies in memory exactly like [..][a*b], so element size, total
// size and addressing stay right.
void add_dimension(struct_symbol_entry& entry, std::uint32_t count);

// The product of the recorded element counts, with the wrap-around of
// 32-bit arithmetic (1 when none is recorded).
std::uint32_t element_count(const struct_symbol_entry& entry);

// The ELF reader's table: 256 entries. Clearing costs in proportion to the
// entries touched since the last clear (`touched` is one past the highest
// index handed out by entry_at()); entries not yet made count as zero.
constexpr int struct_table_size = 256;

// The entries are made on first use, in room reserved for all of them up
// front: growing never moves an entry, so references to entries stay valid
// while others are added, and a conversion pays only for the entries its
// symbols reach.
struct StructTable {
    std::vector<struct_symbol_entry> entries;
    int touched = 0;
    std::vector<char> record_room;  // where the dump renders each record, kept from symbol to symbol
    StructTable() { entries.reserve(struct_table_size); }
    StructTable(const StructTable&) = delete;
    StructTable& operator=(const StructTable&) = delete;
};

// Makes the entries up to `index`: the rare path of entry_at, out of line.
struct_symbol_entry& make_struct_entries(StructTable& table, std::size_t index);
// Entry `index` (0 to 255), marking it in use for the next clear.
inline struct_symbol_entry& entry_at(StructTable& table, int index) {
    if (index < 0) index = 0;
    if (index >= struct_table_size) index = struct_table_size - 1;
    if (index >= table.touched) table.touched = index + 1;
    const auto slot = static_cast<std::size_t>(index);
    if (slot < table.entries.size()) return table.entries[slot];
    return make_struct_entries(table, slot);
}
// Zeroes every entry in use (all others are already zero).
void clear_struct_entries(StructTable& table);
// `last_entry` + 1, held at 255 with the overflow message on the console.
int next_struct_entry(RunState& run, int last_entry);

// ELF dump: entries 0 to 255 as struct records, straight into the symbol
// file; empty names and (unless `keep_unlocated`, the standard reading)
// location-less heads of MEMBER runs are passed over.
void dump_struct_table(StructTable& table, OutStream& symbol_file, bool keep_unlocated = false);

// How a record is written: with a "/" before each line (the traced lines of
// the IEEE-695 reader) or not, and with at most how many location rows.
struct RecordStyle {
    bool traced = false;
    int floc_rows = 0;
};

// The struct record of `entry` as entry `index`, with `typen` as its type
// name (empty: "void"), rendered in `room`, which is made larger when the
// record may not fit. Every writer of struct records renders them here:
//   ": index[i]", "+ nest", "+ name", "+ location", "+ typen", "+ ident",
//   "+ kind", "+ ele" (arrays), "+ fstart", "+ fend", "+ bit_off" and
//   "+ bit_size" (bit fields) or "+ one_byte" and "+ total_byte",
//   "+ struct_len" (structures), "+ regn", "+ regcode", "+ regop1",
//   "+ regop2" and the location rows up to the first empty one (register
//   texts), "="
// with the value of each in brackets.
std::string_view render_struct_record(std::vector<char>& room, const struct_symbol_entry& entry, std::string_view typen,
                                      std::size_t index, RecordStyle style);

// The short form of a long type name ("unsigned char" -> "Uchar"), or the
// name itself.
std::string_view short_type_name(std::string_view typen);
// Replaces a long type name by its short form.
void normalise_type_name(std::string& typen);

// Bounds that keep hostile input finite but may cut a symbol that a
// well-formed module could still describe. When one cuts a symbol, the
// console says so once per symbol and bound, as "Symbol <name> cut: <what>"
// (the texts are in driver/messages_bounds.h). What was built up to the
// bound is kept and written.
enum class SymbolCut : std::uint8_t {
    entries = 1,         // IEEE-695: the symbol and the members its type reaches
    struct_depth = 2,    // IEEE-695: structures expanded deeper than 256 levels
    type_chain = 4,      // IEEE-695: a chain of types built on one another
    nested_follows = 8,  // ELF: type references nested deeper than 256
    entry_follows = 16,  // ELF: more than 256 type references for one entry
    children = 32,       // ELF, ChildWalk::tree: the children of a type walked for one symbol
};

// Prints the line for `cut` unless `reported` (cleared per symbol by its
// reader) already holds it.
void report_symbol_cut(RunState& run, std::uint8_t& reported, SymbolCut cut, std::string_view name);

}  // namespace kestrix
