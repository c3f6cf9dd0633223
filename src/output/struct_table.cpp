#include "output/struct_table.h"

#include <cstring>

#include "driver/field_readers.h"
#include "driver/trace.h"

namespace kestrix {

namespace {
constexpr char overflow_message[] = "Struct Symbol Table heep over flow !!\n";
}

void report_symbol_cut(RunState& run, std::uint8_t& reported, SymbolCut cut, std::string_view name) {
    const auto bit = static_cast<std::uint8_t>(cut);
    if (reported & bit) return;
    reported |= bit;
    if (!run.console) return;
    std::string_view what;
    switch (cut) {
        case SymbolCut::entries: what = "more than 65536 entries"; break;
        case SymbolCut::struct_depth: what = "structures nested more than 256 deep"; break;
        case SymbolCut::type_chain: what = "a type chain of more than 1024 types"; break;
        case SymbolCut::nested_follows: what = "more than 256 nested type references"; break;
        case SymbolCut::entry_follows: what = "more than 256 type references for one entry"; break;
        case SymbolCut::children: what = "more than 65536 entries among the children of a type"; break;
    }
    std::string line = "Symbol ";
    line += name;
    line += " cut: ";
    line += what;
    line += '\n';
    run.console->write(line);
}

void set_entry_text(std::string& field, std::string_view text) { field.assign(text.substr(0, entry_text_limit)); }

// Field by field rather than from a fresh entry: the texts keep their
// buffers, and no whole entry is built and copied over for every symbol.
void add_dimension(struct_symbol_entry& entry, std::uint32_t count) {
    auto& ele = entry.ele;
    if (ele[0] < max_dimensions) {
        ele[static_cast<std::size_t>(ele[0]) + 1] = static_cast<std::int32_t>(count);
        ++ele[0];
    } else {
        ele[max_dimensions] = static_cast<std::int32_t>(static_cast<std::uint32_t>(ele[max_dimensions]) * count);
    }
}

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
    if (entry.floc_past_first_row) {
        entry.floc = {};
        entry.floc_past_first_row = false;
    } else {
        for (auto& column : entry.floc) column[0] = 0;
    }
}

void clear_struct_entries(StructTable& table) {
    for (int i = 0; i < table.touched; ++i) clear_entry(table.entries[static_cast<std::size_t>(i)]);
    table.touched = 0;
}

int next_struct_entry(RunState& run, int last_entry) {
    ++last_entry;
    if (last_entry >= struct_table_size) {
        last_entry = struct_table_size - 1;
        if (run.console) run.console->write(overflow_message);
    }
    return last_entry;
}

bool entry_listed(const StructTable& table, int last, std::size_t position) {
    if (last >= table.touched) last = table.touched - 1;
    for (int i = 0; i <= last; ++i)
        if (table.entries[static_cast<std::size_t>(i)].die_pos == position) return true;
    return false;
}

void normalise_type_name(std::string& typen) {
    // Every long form begins with "unsigned" or "signed": any other name is
    // passed over at its first letter rather than tried eight times.
    if (typen.empty()) return;
    const char first = typen[0];
    if (first != 'u' && first != 'U' && first != 's' && first != 'S') return;
    static const std::pair<std::string_view, std::string_view> short_forms[] = {
        {"unsigned char", "Uchar"},  {"signed char", "char"},  {"unsigned short", "Ushort"},
        {"signed short", "short"},   {"unsigned int", "Uint"}, {"signed int", "int"},
        {"unsigned long", "Ulong"},  {"signed long", "long"},
    };
    for (const auto& [long_form, short_form] : short_forms) {
        if (match_type_name(typen, long_form)) {
            typen.assign(short_form);
            return;
        }
    }
}

namespace {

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

void append_kind_words(std::string& line, std::uint32_t kind) {
    if (kind & ARRAY) line += "ARRAY ";
    if (kind & POINTER) line += "POINTER ";
    if (kind & STRUCT) line += "STRUCT ";
    if (kind & BIT) line += "BIT ";
    if ((kind & (ARRAY | POINTER | STRUCT | BIT)) == 0) line += "SIMPLE ";
}

// Builds the lines of struct records one at a time at the end of `out` and
// hands each finished line, as it stands there, to `finish`.
template <typename Finish>
struct RecordLines {
    std::string& out;
    Finish finish;
    std::size_t start = 0;  // where the line being built begins in `out`

    // `lead` + "[" for a line whose value the caller appends.
    std::string& open(std::string_view lead) {
        start = out.size();
        out += lead;
        out += '[';
        return out;
    }
    void close() {
        out += "]\n";
        finish(std::string_view(out).substr(start));
    }
    void text(std::string_view lead, std::string_view value) {
        open(lead) += value;
        close();
    }
    void decimal(std::string_view lead, std::int64_t value) {
        append_decimal(open(lead), value);
        close();
    }
    void hex(std::string_view lead, std::uint32_t value) {
        open(lead) += "0x";
        append_hex(out, value, 1);
        close();
    }
    void floc_row(const struct_symbol_entry& e, int row) {
        open("+ floc");
        append_decimal(out, row);
        for (int column = 0; column < 3; ++column) {
            out += " 0x";
            append_hex(out, e.floc[column][row], 1);
        }
        out += ' ';
        append_decimal(out, static_cast<std::int32_t>(e.floc[3][row]));
        out += ' ';
        close();
    }
    void whole(std::string_view line) {
        start = out.size();
        out += line;
        finish(std::string_view(out).substr(start));
    }
};

// Spelled out for compilers without class template argument deduction for
// aggregates.
template <typename Finish>
RecordLines(std::string&, Finish) -> RecordLines<Finish>;

// Writes one struct record; `max_floc_rows` bounds the location-list rows
// written.
template <typename Put>
void write_struct_record(RecordLines<Put>& out, struct_symbol_entry& e, int index, int max_floc_rows) {
    out.decimal(": index", index);
    out.decimal("+ nest", e.nest);
    out.text("+ name", e.name);
    out.hex("+ location", e.location);
    if (e.typen.empty()) {
        out.whole("+ typen[void]\n");
    } else {
        normalise_type_name(e.typen);
        out.text("+ typen", e.typen);
    }
    out.text("+ ident", class_word(e.ident));
    append_kind_words(out.open("+ kind"), e.kind);
    out.close();
    if (e.kind & ARRAY) {
        std::string& values = out.open("+ ele");
        for (int i = 0; i < 7; ++i) {
            if (i) values += ' ';
            append_decimal(values, e.ele[static_cast<std::size_t>(i)]);
        }
        out.close();
    }
    out.hex("+ fstart", e.fstart);
    out.hex("+ fend", e.fend);
    if (e.kind & BIT) {
        out.hex("+ bit_off", e.bit_off);
        out.hex("+ bit_size", e.bit_size);
    } else {
        out.decimal("+ one_byte", e.one_byte);
        out.decimal("+ total_byte", e.total_byte);
    }
    if (e.kind & STRUCT) out.decimal("+ struct_len", e.struct_len);
    if (!e.regn.empty()) {
        out.text("+ regn", e.regn);
        out.hex("+ regcode", e.regcode);
        out.decimal("+ regop1", e.regop1);
        out.decimal("+ regop2", e.regop2);
        for (int row = 0; row < max_floc_rows; ++row) {
            if (e.floc[0][row] == 0 && e.floc[1][row] == 0) break;
            out.floc_row(e, row);
        }
    }
    out.whole("=\n");
}

// The ELF dump writes records by the hundred thousand: each is rendered into
// a buffer on the stack with direct copies and digit loops, and appended to
// the file's pending text in one piece. The buffer holds any record whose
// three texts together stay within what an entry holds of each (the rest
// of a record is under 4 KB: 48 location rows of at most 56 characters, and
// short fixed lines); a longer one, which only a hand-made entry can have,
// goes through RecordLines.
constexpr std::size_t fast_record_texts = 3 * entry_text_limit;
constexpr std::size_t fast_record_size = fast_record_texts + 4096;

class RecordBuffer {
public:
    void text(std::string_view bytes) {
        std::memcpy(end_, bytes.data(), bytes.size());
        end_ += bytes.size();
    }
    void hex(std::uint32_t value) {
        static const char digits[] = "0123456789ABCDEF";
        char buffer[8];
        char* first = buffer + sizeof buffer;
        do {
            *--first = digits[value & 0xF];
            value >>= 4;
        } while (value != 0);
        *end_++ = '0';
        *end_++ = 'x';
        text(std::string_view(first, static_cast<std::size_t>(buffer + sizeof buffer - first)));
    }
    void decimal(std::int64_t value) {
        char buffer[24];
        char* first = buffer + sizeof buffer;
        std::uint64_t magnitude =
            value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        do {
            *--first = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) *--first = '-';
        text(std::string_view(first, static_cast<std::size_t>(buffer + sizeof buffer - first)));
    }
    // `lead` + "[" + value + "]\n"
    void hex_line(std::string_view lead, std::uint32_t value) {
        text(lead);
        hex(value);
        text("]\n");
    }
    void decimal_line(std::string_view lead, std::int64_t value) {
        text(lead);
        decimal(value);
        text("]\n");
    }
    void text_line(std::string_view lead, std::string_view value) {
        text(lead);
        text(value);
        text("]\n");
    }
    void clear() { end_ = bytes_; }
    std::string_view done() const { return std::string_view(bytes_, static_cast<std::size_t>(end_ - bytes_)); }

private:
    char bytes_[fast_record_size];
    char* end_ = bytes_;
};

// The same record as write_struct_record with all location rows.
void render_struct_record(RecordBuffer& out, struct_symbol_entry& e, int index) {
    out.decimal_line(": index[", index);
    out.decimal_line("+ nest[", e.nest);
    out.text_line("+ name[", e.name);
    out.hex_line("+ location[", e.location);
    if (e.typen.empty()) {
        out.text("+ typen[void]\n");
    } else {
        normalise_type_name(e.typen);
        out.text_line("+ typen[", e.typen);
    }
    out.text_line("+ ident[", class_word(e.ident));
    out.text("+ kind[");
    if (e.kind & ARRAY) out.text("ARRAY ");
    if (e.kind & POINTER) out.text("POINTER ");
    if (e.kind & STRUCT) out.text("STRUCT ");
    if (e.kind & BIT) out.text("BIT ");
    if ((e.kind & (ARRAY | POINTER | STRUCT | BIT)) == 0) out.text("SIMPLE ");
    out.text("]\n");
    if (e.kind & ARRAY) {
        out.text("+ ele[");
        for (int i = 0; i < 7; ++i) {
            if (i) out.text(" ");
            out.decimal(e.ele[static_cast<std::size_t>(i)]);
        }
        out.text("]\n");
    }
    out.hex_line("+ fstart[", e.fstart);
    out.hex_line("+ fend[", e.fend);
    if (e.kind & BIT) {
        out.hex_line("+ bit_off[", e.bit_off);
        out.hex_line("+ bit_size[", e.bit_size);
    } else {
        out.decimal_line("+ one_byte[", e.one_byte);
        out.decimal_line("+ total_byte[", e.total_byte);
    }
    if (e.kind & STRUCT) out.decimal_line("+ struct_len[", e.struct_len);
    if (!e.regn.empty()) {
        out.text_line("+ regn[", e.regn);
        out.hex_line("+ regcode[", e.regcode);
        out.decimal_line("+ regop1[", e.regop1);
        out.decimal_line("+ regop2[", e.regop2);
        for (int row = 0; row < floc_rows; ++row) {
            if (e.floc[0][row] == 0 && e.floc[1][row] == 0) break;
            out.text("+ floc[");
            out.decimal(row);
            for (int column = 0; column < 3; ++column) {
                out.text(" ");
                out.hex(e.floc[column][row]);
            }
            out.text(" ");
            out.decimal(static_cast<std::int32_t>(e.floc[3][row]));
            out.text(" ]\n");
        }
    }
    out.text("=\n");
}

bool fits_record_buffer(const struct_symbol_entry& e) {
    return e.name.size() + e.typen.size() + e.regn.size() <= fast_record_texts;
}

// Entries not yet made are zero: no member.
bool is_member(const StructTable& table, int index) {
    return static_cast<std::size_t>(index) < table.entries.size() &&
           table.entries[static_cast<std::size_t>(index)].ident == MEMBER;
}

}  // namespace

void dump_struct_table(StructTable& table, OutStream& symbol_file, bool keep_unlocated) {
    // Records too long for the buffer are built straight into the symbol
    // file's pending text.
    RecordLines out{symbol_file.text, [&](std::string_view) { symbol_file.flush_when_full(); }};
    RecordBuffer buffer;
    const int used = table.touched;  // entries past this are all zero: empty names
    int i = 0;
    while (i < used) {
        struct_symbol_entry& e = table.entries[static_cast<std::size_t>(i)];
        if (e.name.empty()) {
            ++i;
            continue;
        }
        if (!keep_unlocated && e.location == 0 && e.has_location == 0 && is_member(table, i + 1)) {
            ++i;
            while (is_member(table, i)) ++i;
            continue;
        }
        if (fits_record_buffer(e)) {
            buffer.clear();
            render_struct_record(buffer, e, i);
            symbol_file.write(buffer.done());
        } else {
            write_struct_record(out, e, i, floc_rows);
        }
        ++i;
    }
}

}  // namespace kestrix
