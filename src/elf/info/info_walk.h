// State and steps of the walk over ".debug_info" that builds each symbol in
// the struct symbol table and writes it as struct records.
//
// The ELF reader, src/elf, file by file:
//   convert_elf.cpp        convert_elf: the reading's rules from the switch,
//                          then the passes in order (run_elf_passes).
//   reading_rules.h        ReadingRules: one field per rule in which the
//                          plain and the standard ("-g") reading differ.
//   elf_state.h/.cpp       ElfState (the conversion, the file, the rules),
//                          PassEnd, ElfPassEnds.
//   format_text.h/.cpp     printf-style texts of trace lines.
// container/ (the ELF file)
//   elf_sections.h/.cpp    read_elf_sections: the ELF header and section
//                          headers, traced; the sections found by name.
//   elf_file.h/.cpp        ElfFile and its SectionDirectory, read only after
//                          the first pass; cursors over sections.
// dwarf/ (what the DWARF parts share)
//   dwarf_codes.h          every DWARF code under the standard's name.
//   form_table.h           every form: class, layout, what its value stands
//                          for; each reading's view of it (form_layout).
//   form_value.h/.cpp      attribute values: the general reader, the fast
//                          inline one, skip_attributes.
//   attribute_specs.h/.cpp a declaration's (name, form) pairs and layouts.
//   abbrev_table.h/.cpp    a unit's declarations: parser, cache by offset.
//   unit_encoding.h/.cpp   UnitEncoding: a unit's header and bases.
//   dwarf_sections.h/.cpp  lookups in .debug_str, .debug_line_str,
//                          .debug_str_offsets, .debug_addr, list tables.
//   dwarf_names.h/.cpp     the trace's names of tags, attributes, forms.
//   leb128.h/.cpp          LEB128 numbers.
// info/ (this walk, below)
// location/ (location expressions and lists)
//   location_op.h/.cpp     one operation, by a table of operand kinds.
//   register_names.h/.cpp  register texts by machine.
//   location_list.h/.cpp   lists of one-byte expression lengths.
//   standard_location_list.h/.cpp
//                          .debug_loc of DWARF 2 to 4, .debug_loclists.
//   debug_loc.h/.cpp       the .debug_loc pass (its trace).
// line/ (the line pass)
//   debug_line.h/.cpp      read_debug_line: the units in their layout.
//   line_header.h/.cpp     the fixed header and its file table.
//   line_header_standard.cpp  the header of versions 2 to 5.
//   line_entry_formats.h/.cpp DWARF 5 directory and file entry formats.
//   line_program.h/.cpp    the line-number state machine.
//   line_opcode_names.h/.cpp  the opcodes' trace names.
// threads/ (units worked on several threads)
//   pass_schedule.h/.cpp   schedule_passes: which passes run beside each
//                          other and on how many threads; the line pass
//                          beside the walk.
//   ordered_units.h/.cpp   OrderedOutput, WorkerOutput: the units' output
//                          in unit order, in bounded memory.
//   unit_hand_off.h        UnitHandOff: what a unit's reader calls between
//                          steps.
//   unit_workers.cpp       walk_units_on_threads.
//   line_unit_workers.cpp  read_line_units_on_threads.
//
// Where each step of this walk lives (info/):
//   debug_info.cpp          read_debug_info: units, their headers (each
//                           reading's layout), encodings and
//                           abbreviations, the entries in stored order;
//                           flushes each symbol; clear_struct_table;
//                           plan_info_units for the workers.
//   process_entry.cpp       process_entry: opens an entry, reads each
//                           attribute's value and hands it to the rules,
//                           closes the entry; follow_type_ref (through
//                           FollowGuard) and walk_children (ChildWalk),
//                           which call process_entry again.
//   symbol_rules.cpp        apply_symbol_rule: what makes an entry a symbol
//                           (entry 0) and sets the scope values;
//                           reset_function_scope, set_program_class.
//   type_rules.cpp          apply_type_rule: type attributes into the
//                           current entry, one rule per tag; follows
//                           further type references.
//   entry_rules.cpp         the rules over a whole entry (EntryRules):
//                           note_entry_fact, apply_origin, finish_entry.
//   member_walk.cpp         which members of a structure are written
//                           (admit_member, walk_structure_members), and
//                           what a full table does.
//   location_rules.cpp      apply_location, apply_frame_base.
//   finish_struct_table.cpp finish_struct_table: sizes and ranges before
//                           the table is written.
// The recursion process_entry -> rules -> follow_type_ref / walk_children
// -> process_entry is bounded by max_follow_depth and
// max_follows_per_entry.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "driver/byte_cursor.h"
#include "elf/dwarf/abbrev_table.h"
#include "elf/dwarf/dwarf_codes.h"
#include "elf/elf_state.h"
#include "elf/dwarf/form_value.h"
#include "elf/dwarf/unit_encoding.h"
#include "elf/info/member_walk.h"
#include "elf/location/location_op.h"
#include "elf/threads/unit_hand_off.h"
#include "output/struct_table.h"

namespace kestrix::elf {

// Nested references followed at once, at most. Real type chains stay far
// below this; it keeps a chain of references that never loops, but is
// absurdly long, from exhausting the stack (a level takes about a kilobyte
// at most, and a Windows program has one megabyte). Both limits, when they
// cut a symbol, say so on the console (report_symbol_cut).
constexpr int max_follow_depth = 256;

// References followed while one entry of the table is being written, at
// most. An entry of a well-formed module names one type, so what it follows
// is one chain, which max_follow_depth already bounds. An entry that names
// its type more than once branches, and the branches of nested ones would
// multiply level by level (two per level make 2^256 walks).
constexpr int max_follows_per_entry = 256;

// How many references were followed for the symbol `symbol` while table
// entry i held the member at `member` (die_pos).
struct EntryFollows {
    std::uint64_t symbol = 0;
    std::size_t member = 0;
    int count = 0;
};

// The unit and function values that give symbols their ranges, kept from
// entry to entry.
struct ScopeValues {
    std::uint32_t unit_low_pc = 0;
    std::uint32_t unit_high_pc = 0;
    std::uint32_t func_low_pc = 0;
    std::uint32_t func_high_pc = 0;
    std::uint32_t frame_base_list = 0;  // offset of the frame base's location list
    std::uint32_t frame_base_code = 0;  // first operation of a frame base expression
    // Set only by a frame base given as a location list: an offset of 0 is
    // a list too, so the offset alone cannot tell "no frame base" from it.
    bool frame_base_is_list = false;
    // Operands of the frame base expression's first operation.
    std::int32_t frame_base_op1 = 0;
    std::int32_t frame_base_op2 = 0;
};

// Where passing over entries of other tags, from some position, ends: just
// after the code of an entry with the wanted tag, or (code 0) where the walk
// over the children ends.
struct SkipEnd {
    std::size_t pos = 0;
    std::uint32_t code = 0;
};

// Runs of at least this many entries passed over are remembered, at their
// start and at every this-many entries on.
constexpr std::size_t skip_checkpoint_every = 64;

// The symbol being built: its table entries and the counters over them.
struct SymbolInProgress {
    StructTable table;
    // The entry that type information is written into. Some references
    // put it back after they have been followed (KeepCurrentEntry), so that
    // the attributes after them write the entry that they belong to.
    int last_entry = 0;
    // The highest entry that the symbol uses. New members go after it, not
    // after last_entry: once last_entry has been put back, the entries
    // above it still hold members (those of an array's structure elements,
    // say) that a following sibling must not overwrite.
    int highest_entry = 0;
    // Which members are written, and whether the walk has ended.
    MemberWalk members;
    // Numbers the symbols one after another, and moves on with every entry
    // of the main pass, so that per-entry counts can tell a new symbol (or
    // a new entry of the pass) without being cleared.
    std::uint64_t serial = 1;
    // The follow limits that cut the current symbol and are shown already
    // (SymbolCut bits; cleared with the table).
    std::uint8_t cuts_reported = 0;
};

// What keeps the references followed for one symbol finite.
struct FollowGuard {
    // References being followed, as (target position, last_entry) keys,
    // outermost first. The path is at most max_follow_depth long and mostly
    // a handful: a plain list searched from its end beats a hash set that
    // allocates a node for every reference followed.
    std::vector<std::uint64_t> path;
    int depth = 0;
    // Per table entry; a new symbol, a new entry of the main pass or a new
    // member in the entry starts its count afresh, so nothing needs
    // clearing.
    std::vector<EntryFollows> entry_follows = std::vector<EntryFollows>(struct_table_size);
};

// What the walk keeps for the unit being read.
struct UnitMemos {
    AbbrevTable abbrevs;  // the unit's declarations (and those kept for later units)
    ScopeValues scope;
    // Long runs of entries that walk_children passed over in this unit, by
    // (position, wanted tag): every reference to a structure walks its
    // children again, and without this a structure followed by a long run
    // of other entries would cost that run once per reference.
    std::unordered_map<std::uint64_t, SkipEnd> skip_ends;
    // How the unit's values are encoded: the walk's own, set for each unit
    // (the fixed header's from the file; else read from the unit).
    UnitEncoding encoding;
};

// Buffers reused from entry to entry; they hold nothing between steps.
struct WalkScratch {
    // Copy of a block attribute, padded with zeros; every byte past the
    // first block_view_used is zero. In the walk, not on the stack:
    // process_entry recurses.
    std::vector<std::uint8_t> block_view;
    std::size_t block_view_used = 0;
    std::vector<std::size_t> skip_checkpoints;
};

struct InfoWalk {
    // Wiring: the conversion and where ".debug_info" lies in the input.
    const ElfState& elf;
    RunState& run;
    OutStream* symbol_file = nullptr;
    std::size_t section_start = 0;
    std::size_t section_end = 0;

    SymbolInProgress symbol;
    FollowGuard follow;
    UnitMemos unit;
    WalkScratch scratch;
    UnitHandOff* hand_off = nullptr;  // null: the walk writes straight to the output (ordered_units.h)
    const ReadingRules& rules;        // elf.rules, at hand
    // Symbols cut by a full table in the units walked so far.
    TableFullCuts table_full;

    explicit InfoWalk(const ElfState& e)
        : elf(e), run(e.context.run), symbol_file(&e.context.files.symbol_file), rules(e.rules) {}
    struct_symbol_entry& entry(int index) { return entry_at(symbol.table, index); }
    struct_symbol_entry& current() { return entry_at(symbol.table, symbol.last_entry); }
    // A symbol is being built once its entry 0 has a name. Asked for every
    // attribute: looked at without entry(), which would make the entry and
    // mark it in use (an entry not yet made has no name).
    bool building_symbol() const {
        const std::vector<struct_symbol_entry>& entries = symbol.table.entries;
        return !entries.empty() && !entries[0].name.empty();
    }
};

// Puts last_entry back, when it goes out of scope, to what it was when it
// was made: a reference followed in between may have moved it on to the
// entries of its members.
class KeepCurrentEntry {
public:
    explicit KeepCurrentEntry(InfoWalk& walk) : walk_(walk), saved_(walk.symbol.last_entry) {}
    ~KeepCurrentEntry() { walk_.symbol.last_entry = saved_; }
    KeepCurrentEntry(const KeepCurrentEntry&) = delete;
    KeepCurrentEntry& operator=(const KeepCurrentEntry&) = delete;

private:
    InfoWalk& walk_;
    int saved_;
};

// One attribute as the rules see it. The rules ask for the attribute's
// name and what its value is (is_text, is_reference, ...), which its class
// says: the form's own class, or where the reading takes one form per class
// the class of that form (FormRules::one_form_per_class).
struct Attribute {
    std::uint32_t name = 0;
    std::uint32_t form = 0;
    const FormValue* value = nullptr;
    std::uint32_t number = 0;      // the first 32 bits of the value
    std::uint8_t byte = 0;         // its first byte
    std::uint8_t block_first = 0;  // first byte of a block, 0 for an empty one
    location_operation record;     // a block: its first operation
    FormClass form_class = FormClass::unknown;
    // A data4 value of a location or frame base that is a location-list
    // offset (EntryRules::data4_lists_before_version_4).
    bool data4_is_list = false;
    bool is(std::uint32_t n, std::uint32_t f) const { return name == n && form == f; }
    const std::string& text() const { return value->text; }

    bool is_text(std::uint32_t n) const { return of_class(n, FormClass::string); }
    bool is_reference(std::uint32_t n) const { return of_class(n, FormClass::reference); }
    bool is_flag(std::uint32_t n) const { return of_class(n, FormClass::flag); }
    bool is_address(std::uint32_t n) const { return of_class(n, FormClass::address); }
    bool is_expression(std::uint32_t n) const {
        return name == n && form_class == FormClass::block && !data4_is_list;
    }
    // A byte-sized constant: bit offsets, bit sizes, byte sizes.
    bool is_small_constant(std::uint32_t n) const { return of_class(n, FormClass::constant); }
    // A location list: its offset, or (DWARF 5) its index.
    bool is_list(std::uint32_t n) const {
        return name == n && (form_class == FormClass::section_offset || form_class == FormClass::list_index ||
                             data4_is_list);
    }

private:
    bool of_class(std::uint32_t n, FormClass cls) const {
        return name == n && form_class == cls && !(data4_is_list && cls == FormClass::constant);
    }
};

// What is gathered over one entry's attributes for the rules that need the
// whole entry, whatever the order of its attributes (EntryRules).
struct EntryFacts {
    int own_entry = -1;         // a member: its entry in the table
    bool located = false;       // DW_AT_location, DW_AT_low_pc or DW_AT_const_value
    bool declaration = false;   // DW_AT_declaration
    bool own_type = false;      // DW_AT_type
    bool has_origin_type = false;
    std::uint64_t origin_type = 0;  // the type of the entry DW_AT_specification or DW_AT_abstract_origin names
    bool has_count = false, has_upper = false, bound_unknown = false;
    std::uint64_t count = 0, upper = 0, lower = 0;
    bool has_data_bit_offset = false, has_byte_size = false;
    std::uint64_t data_bit_offset = 0, byte_size = 0, bit_size = 0;
};

// No function scope: the low and high address and the frame base cleared
// (symbol_rules.cpp).
void reset_function_scope(ScopeValues& scope);
// A function's class and range: an external one is a PROGRAM without a
// range, a static one an S_PROGRAM over its unit (symbol_rules.cpp).
void set_program_class(struct_symbol_entry& symbol, const ScopeValues& scope);

// The rules over a whole entry (entry_rules.cpp).
void note_entry_fact(EntryFacts& facts, const Attribute& attr);
// DW_AT_specification and DW_AT_abstract_origin: the few attributes
// apply_origin acts on, told apart here, inline, from the many it does not.
inline bool names_origin(const Attribute& attr) {
    return attr.name == DW_AT_specification || attr.name == DW_AT_abstract_origin;
}
// Takes the name, external flag and type of the entry an attribute for which
// names_origin holds refers to (EntryRules::origins_followed).
void apply_origin(InfoWalk& walk, std::uint32_t tag, const Attribute& attr, EntryFacts& facts);
// The rules that act once the entry's attributes are read.
void finish_entry(InfoWalk& walk, std::uint32_t tag, const EntryFacts& facts, int depth);

// One unit of ".debug_info", numbered `number` in the trace: the position
// of the next unit, or where and why the pass stops.
std::variant<std::size_t, PassEnd> read_info_unit(InfoWalk& walk, int number, std::size_t unit_pos);

// Units planned at most (16 MB of positions). A compiler's module has some
// thousands; a file of more units than this, which can only be tiny ones,
// is read on one thread.
constexpr std::size_t max_planned_units = std::size_t{1} << 21;

// The units that a reading of ".debug_info" in order walks (unit i, as the
// trace numbers it, begins at units[i]), and how the pass ends, found
// without walking any entries: the unit headers, and the declarations as
// far as the reading bound needs them. The last unit may be one that stops
// the pass for a reason of its own. Empty when there are more than
// max_planned_units.
struct InfoPlan {
    std::vector<std::size_t> units;
    PassEnd end = PassEnd::done();
    // The abbreviation offsets that more than one unit names, sorted: the
    // only tables a walker keeps (AbbrevTable::reused_offsets).
    std::vector<std::uint32_t> reused_offsets;
};
InfoPlan plan_info_units(InfoWalk& walk);

// Walks the units on `threads` threads, writing their output in unit order
// (unit_workers.cpp). False, having done nothing, where that would not pay
// or is not possible (one thread, one unit, no threads on this build); else
// `end` says how the pass ended.
bool walk_units_on_threads(InfoWalk& walk, std::uint32_t threads, PassEnd& end);

// A cursor over ".debug_info" at an absolute position.
ByteCursor info_cursor(const InfoWalk& walk, std::size_t position);

// What clear_struct_table clears: after a symbol the table only; at a
// unit's start the scope values too.
enum class ClearMode { new_unit, next_symbol };

void clear_struct_table(InfoWalk& walk, ClearMode mode);

// Reads one entry's attribute values (the cursor is just after its code)
// and applies the rules. False, with the cursor unmoved, for a member that
// is not written (admit_member).
bool process_entry(InfoWalk& walk, ByteCursor& cursor, std::uint32_t tag, const AbbrevDecl& decl, int depth);
void follow_type_ref(InfoWalk& walk, std::uint32_t offset, int depth);
void walk_children(InfoWalk& walk, std::size_t position, std::uint32_t wanted, int depth);

void apply_symbol_rule(InfoWalk& walk, std::uint32_t tag, const Attribute& attr);
void apply_type_rule(InfoWalk& walk, std::uint32_t tag, const Attribute& attr, std::size_t after_value,
                     bool last_attribute);
void apply_location(InfoWalk& walk, const Attribute& attr);
void apply_frame_base(InfoWalk& walk, const Attribute& attr);

void finish_struct_table(InfoWalk& walk);

}  // namespace kestrix::elf
