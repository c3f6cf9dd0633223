/*
 * Fills, empties and writes out the table of struct symbol entries that readers build per symbol.
 * Readers take entries with next_struct_entry or make_struct_entries, fill their fields, and grow
 * array dimensions with add_dimension. clear_struct_entries resets only the first `touched`
 * entries. dump_struct_table writes each named entry as a record rendered by RecordWriter into the
 * table's reusable `record_room`. Type names are shortened in place before writing, and an
 * unlocated entry is dropped together with the members that follow it.
 */
#include "output/struct_table.h"

#include "output/char_digits.h"

#include "driver/field_readers.h"
#include "driver/messages_bounds.h"
#include "driver/trace.h"

namespace kestrix {

// The cut's value serves as its bit in `reported`, so each kind of cut is reported at most once
// per mask. The bit is set even when there is no console.
void report_symbol_cut(RunState& run, std::uint8_t& reported, SymbolCut cut, std::string_view name) {
    const auto bit = static_cast<std::uint8_t>(cut);
    if (reported & bit) return;
    reported |= bit;
    if (!run.console) return;
    std::string_view what;
    switch (cut) {
        case SymbolCut::entries: what = messages::cut_entries; break;
        case SymbolCut::struct_depth: what = messages::cut_struct_depth; break;
        case SymbolCut::type_chain: what = messages::cut_type_chain; break;
        case SymbolCut::nested_follows: what = messages::cut_nested_follows; break;
        case SymbolCut::entry_follows: what = messages::cut_entry_follows; break;
        case SymbolCut::children: what = messages::cut_children; break;
    }
    // The whole message is built first, so it reaches the console in one write.
    std::string line(messages::symbol_cut_before_name);
    line += name;
    line += messages::symbol_cut_after_name;
    line += what;
    line += '\n';
    run.console->write(line);
}

// Texts longer than entry_text_limit are cut to that many characters.
void set_entry_text(std::string& field, std::string_view text) { field.assign(text.substr(0, entry_text_limit)); }

// Field by field rather than from a fresh entry: the texts keep their
// buffers, and no whole entry is built and copied over for every symbol.
void add_dimension(struct_symbol_entry& entry, std::uint32_t count) {
    auto& ele = entry.ele;
    // ele[0] counts the dimensions, stored in ele[1] up to ele[max_dimensions]. Once all of them
    // are used, each further count is multiplied into the last one; for example, 4 there and a new
    // count of 3 leave 12. The product is taken unsigned.
    if (ele[0] < max_dimensions) {
        ele[static_cast<std::size_t>(ele[0]) + 1] = static_cast<std::int32_t>(count);
        ++ele[0];
    } else {
        ele[max_dimensions] = static_cast<std::int32_t>(static_cast<std::uint32_t>(ele[max_dimensions]) * count);
    }
}

// The product of the stored counts; for example, dimensions 2, 3 and 4 give 24. No dimensions give
// 1. The loop also stops at max_dimensions, whatever ele[0] holds.
std::uint32_t element_count(const struct_symbol_entry& entry) {
    std::uint32_t count = 1;
    for (std::int32_t i = 1; i <= entry.ele[0] && i <= max_dimensions; ++i)
        count *= static_cast<std::uint32_t>(entry.ele[static_cast<std::size_t>(i)]);
    return count;
}

void clear_entry(struct_symbol_entry& entry) {
    entry.nest = 0;
    entry.die_pos = 0;
    entry.name.clear();
    entry.typen.clear();
    entry.ident = 0;
    entry.kind = 0;
    entry.ele = {};
    entry.external = 0;
    entry.has_location = 0;
    entry.location = 0;
    entry.fstart = 0;
    entry.fend = 0;
    entry.one_byte = 0;
    entry.total_byte = 0;
    entry.struct_len = 0;
    entry.bit_off = 0;
    entry.bit_size = 0;
    entry.regn.clear();
    entry.regcode = 0;
    entry.regop1 = 0;
    entry.regop2 = 0;
    // Rows past the first are zeroed only when the entry is marked as having used them, so a
    // writer of later rows must set floc_past_first_row.
    if (entry.floc_past_first_row) {
        entry.floc = {};
        entry.floc_past_first_row = false;
    } else {
        for (auto& column : entry.floc) column[0] = 0;
    }
}

void clear_struct_entries(StructTable& table) {
    // Only entries below `touched` are reset, so it must not exceed entries.size().
    for (int i = 0; i < table.touched; ++i) clear_entry(table.entries[static_cast<std::size_t>(i)]);
    table.touched = 0;
}

int next_struct_entry(RunState& run, int last_entry) {
    ++last_entry;
    // When the table is full, the last entry is returned again and again, and the notice is
    // written on each such call.
    if (last_entry >= struct_table_size) {
        last_entry = struct_table_size - 1;
        if (run.console) run.console->write(messages::struct_table_overflow);
    }
    return last_entry;
}

// A reference into `entries`; a later call that grows the vector can invalidate it.
struct_symbol_entry& make_struct_entries(StructTable& table, std::size_t index) {
    while (table.entries.size() <= index) table.entries.emplace_back();
    return table.entries[index];
}

// Examples: "unsigned int" gives "Uint", "SIGNED char" gives "char", and "struct s" is returned
// unchanged. The result views either `typen` itself or one of the static forms.
std::string_view short_type_name(std::string_view typen) {
    // Every long form is "unsigned " or "signed " and a size word: any
    // other name is passed over at its first letter, and the size word is
    // tried only after the sign word matched.
    if (typen.empty()) return typen;
    const char first = typen[0];
    const bool is_unsigned = first == 'u' || first == 'U';
    if (!is_unsigned && first != 's' && first != 'S') return typen;
    const std::string_view sign_word = is_unsigned ? "unsigned " : "signed ";
    if (!begins_ignoring_case(typen, sign_word)) return typen;
    static constexpr std::string_view size_words[] = {"char", "short", "int", "long"};
    static constexpr std::string_view unsigned_forms[] = {"Uchar", "Ushort", "Uint", "Ulong"};
    static constexpr std::string_view signed_forms[] = {"char", "short", "int", "long"};
    const std::string_view size_part = typen.substr(sign_word.size());
    for (std::size_t i = 0; i < std::size(size_words); ++i)
        if (match_type_name(size_part, size_words[i])) return is_unsigned ? unsigned_forms[i] : signed_forms[i];
    return typen;
}

void normalise_type_name(std::string& typen) {
    const std::string_view short_form = short_type_name(typen);
    // Only a static short form lies elsewhere than `typen`, so an unchanged name, the empty one
    // included, is never copied.
    if (short_form.data() != typen.data()) typen.assign(short_form);
}

namespace {

// An unknown class gives an empty word.
std::string_view class_word(std::uint32_t ident) {
    switch (ident) {
        case LABEL: return "LABEL";
        case VARIABLE: return "VARIABLE";
        case MEMBER: return "MEMBER";
        case PROGRAM: return "PROGRAM";
        case S_PROGRAM: return "S_PROGRAM";
        case LOCAL_S: return "LOCAL_S";
        case LOCAL_R: return "LOCAL_R";
        case LOCAL_F: return "LOCAL_F";
        case UNIT: return "UNIT";
        case NON: return "NON";
        default: return "";
    }
}

// Puts the lines of one record at `p`, each "lead[value]\n" (with a "/"
// before it when traced).
class RecordWriter {
public:
    RecordWriter(char* p, bool traced) : p_(p), traced_(traced) {}

    char* end() const { return p_; }

    void text(std::string_view lead, std::string_view value) {
        open(lead);
        p_ = put_text(p_, value);
        close();
    }
    void decimal(std::string_view lead, std::int64_t value) {
        open(lead);
        p_ = put_decimal(p_, value);
        close();
    }
    void hex(std::string_view lead, std::uint32_t value) {
        open(lead);
        p_ = put_text(p_, "0x");
        p_ = put_hex(p_, value);
        close();
    }
    // Each set flag is written followed by a blank, for example "+ kind[ARRAY POINTER ]", and
    // "SIMPLE " is written when none of the four is set.
    void kind(std::uint32_t kind) {
        open("+ kind");
        if (kind & ARRAY) p_ = put_text(p_, "ARRAY ");
        if (kind & POINTER) p_ = put_text(p_, "POINTER ");
        if (kind & STRUCT) p_ = put_text(p_, "STRUCT ");
        if (kind & BIT) p_ = put_text(p_, "BIT ");
        if ((kind & (ARRAY | POINTER | STRUCT | BIT)) == 0) p_ = put_text(p_, "SIMPLE ");
        close();
    }
    void dimensions(const std::array<std::int32_t, 7>& ele) {
        open("+ ele");
        for (std::size_t i = 0; i < ele.size(); ++i) {
            if (i) *p_++ = ' ';
            p_ = put_decimal(p_, ele[i]);
        }
        close();
    }
    // The row number, three columns in hexadecimal and the fourth as a signed decimal, with a
    // blank before the closing bracket.
    void floc_row(const struct_symbol_entry& e, int row) {
        open("+ floc");
        p_ = put_decimal(p_, row);
        for (int column = 0; column < 3; ++column) {
            p_ = put_text(p_, " 0x");
            p_ = put_hex(p_, e.floc[column][row]);
        }
        *p_++ = ' ';
        p_ = put_decimal(p_, static_cast<std::int32_t>(e.floc[3][row]));
        *p_++ = ' ';
        close();
    }
    void whole(std::string_view line) {
        if (traced_) *p_++ = '/';
        p_ = put_text(p_, line);
    }

private:
    void open(std::string_view lead) {
        if (traced_) *p_++ = '/';
        p_ = put_text(p_, lead);
        *p_++ = '[';
    }
    void close() {
        *p_++ = ']';
        *p_++ = '\n';
    }

    // Nothing checks the room left: the caller gives room of at least record_bound.
    char* p_;
    bool traced_;
};

// Room a record may take: its texts, and at most 640 characters for all
// its other lines but the location rows (the "+ ele" line of seven
// 11-character numbers is the longest, at 92), and 64 for each location
// row ("/+ floc[47 " and three 11-character hexadecimal and one decimal
// numbers).
std::size_t record_bound(const struct_symbol_entry& e, std::string_view typen, int max_floc_rows) {
    return 640 + 64 * static_cast<std::size_t>(max_floc_rows) + e.name.size() + typen.size() + e.regn.size();
}

// Entries not yet made are zero: no member.
bool is_member(const StructTable& table, int index) {
    // An index at or past the made entries counts as no member, so a table ending in a struct
    // stops the member walk.
    return static_cast<std::size_t>(index) < table.entries.size() &&
           table.entries[static_cast<std::size_t>(index)].ident == MEMBER;
}

}  // namespace

// The view points into `room` and holds only until the next render into it. Array dimensions, the
// bit fields or the byte sizes, the struct length, and the register lines with their location rows
// each appear only when the entry's kind or register name calls for them.
std::string_view render_struct_record(std::vector<char>& room, const struct_symbol_entry& e, std::string_view typen,
                                      std::size_t index, RecordStyle style) {
    const std::size_t bound = record_bound(e, typen, style.floc_rows);
    if (room.size() < bound) room.resize(bound);  // the room only grows: it is not cleared per record
    RecordWriter w(room.data(), style.traced);
    w.decimal(": index", static_cast<std::int64_t>(index));
    w.decimal("+ nest", e.nest);
    w.text("+ name", e.name);
    w.hex("+ location", e.location);
    w.text("+ typen", typen.empty() ? std::string_view("void") : typen);
    w.text("+ ident", class_word(e.ident));
    w.kind(e.kind);
    if (e.kind & ARRAY) w.dimensions(e.ele);
    w.hex("+ fstart", e.fstart);
    w.hex("+ fend", e.fend);
    if (e.kind & BIT) {
        w.hex("+ bit_off", e.bit_off);
        w.hex("+ bit_size", e.bit_size);
    } else {
        w.decimal("+ one_byte", e.one_byte);
        w.decimal("+ total_byte", e.total_byte);
    }
    if (e.kind & STRUCT) w.decimal("+ struct_len", e.struct_len);
    if (!e.regn.empty()) {
        w.text("+ regn", e.regn);
        w.hex("+ regcode", e.regcode);
        w.decimal("+ regop1", e.regop1);
        w.decimal("+ regop2", e.regop2);
        // Location rows end at the first row whose start and end are both zero, and at most
        // style.floc_rows and floc_rows rows are written.
        for (int row = 0; row < style.floc_rows && row < floc_rows; ++row) {
            if (e.floc[0][row] == 0 && e.floc[1][row] == 0) break;
            w.floc_row(e, row);
        }
    }
    w.whole("=\n");
    return std::string_view(room.data(), static_cast<std::size_t>(w.end() - room.data()));
}

void dump_struct_table(StructTable& table, OutStream& symbol_file, bool keep_unlocated) {
    // The walk covers the `touched` entries and skips those with no name.
    const int used = table.touched;  // entries past this are all zero: empty names
    int i = 0;
    while (i < used) {
        struct_symbol_entry& e = table.entries[static_cast<std::size_t>(i)];
        if (e.name.empty()) {
            ++i;
            continue;
        }
        // An entry with no location whose next entry is a member is dropped with all of its
        // members. For example, entry 3 with location 0 and members 4 and 5 moves `i` straight to
        // 6.
        if (!keep_unlocated && e.location == 0 && e.has_location == 0 && is_member(table, i + 1)) {
            ++i;
            while (is_member(table, i)) ++i;
            continue;
        }
        normalise_type_name(e.typen);  // the entry itself takes the short form
        // The index written is the entry's position in the table, so the numbers of skipped
        // entries leave gaps.
        symbol_file.write(render_struct_record(table.record_room, e, e.typen, static_cast<std::size_t>(i),
                                               RecordStyle{false, floc_rows}));
        ++i;
    }
}

}  // namespace kestrix
