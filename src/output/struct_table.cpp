#include "output/struct_table.h"

#include "driver/field_readers.h"
#include "driver/trace.h"

namespace kestrix {

namespace {
constexpr char overflow_message[] = "Struct Symbol Table heep over flow !!\n";
}

void set_entry_text(std::string& field, std::string_view text) { field.assign(text.substr(0, entry_text_limit)); }

void clear_entry(struct_symbol_entry& entry) {
    std::string name = std::move(entry.name);
    std::string typen = std::move(entry.typen);
    std::string regn = std::move(entry.regn);
    name.clear();
    typen.clear();
    regn.clear();
    entry = struct_symbol_entry{};
    entry.name = std::move(name);
    entry.typen = std::move(typen);
    entry.regn = std::move(regn);
}

struct_symbol_entry& entry_at(StructTable& table, int index) {
    if (index < 0) index = 0;
    if (index >= struct_table_size) index = struct_table_size - 1;
    if (index >= table.touched) table.touched = index + 1;
    while (table.entries.size() <= static_cast<std::size_t>(index)) table.entries.emplace_back();
    return table.entries[static_cast<std::size_t>(index)];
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

std::string kind_words(std::uint32_t kind) {
    std::string words;
    if (kind & ARRAY) words += "ARRAY ";
    if (kind & POINTER) words += "POINTER ";
    if (kind & STRUCT) words += "STRUCT ";
    if (kind & BIT) words += "BIT ";
    if (words.empty()) words = "SIMPLE ";
    return words;
}

std::string bracketed(const char* lead, std::string_view text) {
    std::string line(lead);
    line += '[';
    line += text;
    line += "]\n";
    return line;
}

std::string decimal_line(const char* lead, std::int64_t value) {
    std::string digits;
    append_decimal(digits, value);
    return bracketed(lead, digits);
}

std::string hex_line(const char* lead, std::uint32_t value) {
    std::string digits("0x");
    append_hex(digits, value, 1);
    return bracketed(lead, digits);
}

std::string floc_line(const struct_symbol_entry& e, int row) {
    std::string line("+ floc[");
    append_decimal(line, row);
    for (int column = 0; column < 3; ++column) {
        line += " 0x";
        append_hex(line, e.floc[column][row], 1);
    }
    line += ' ';
    append_decimal(line, static_cast<std::int32_t>(e.floc[3][row]));
    line += " ]\n";
    return line;
}

// Writes one struct record through `put`; `max_floc_rows` bounds the
// location-list rows written.
template <typename Put>
void write_struct_record(struct_symbol_entry& e, int index, int max_floc_rows, Put put) {
    put(decimal_line(": index", index));
    put(decimal_line("+ nest", e.nest));
    put(bracketed("+ name", e.name));
    put(hex_line("+ location", e.location));
    if (e.typen.empty()) {
        put("+ typen[void]\n");
    } else {
        normalise_type_name(e.typen);
        put(bracketed("+ typen", e.typen));
    }
    put(bracketed("+ ident", class_word(e.ident)));
    put(bracketed("+ kind", kind_words(e.kind)));
    if (e.kind & ARRAY) {
        std::string values;
        for (int i = 0; i < 7; ++i) {
            if (i) values += ' ';
            append_decimal(values, e.ele[static_cast<std::size_t>(i)]);
        }
        put(bracketed("+ ele", values));
    }
    put(hex_line("+ fstart", e.fstart));
    put(hex_line("+ fend", e.fend));
    if (e.kind & BIT) {
        put(hex_line("+ bit_off", e.bit_off));
        put(hex_line("+ bit_size", e.bit_size));
    } else {
        put(decimal_line("+ one_byte", e.one_byte));
        put(decimal_line("+ total_byte", e.total_byte));
    }
    if (e.kind & STRUCT) put(decimal_line("+ struct_len", e.struct_len));
    if (!e.regn.empty()) {
        put(bracketed("+ regn", e.regn));
        put(hex_line("+ regcode", e.regcode));
        put(decimal_line("+ regop1", e.regop1));
        put(decimal_line("+ regop2", e.regop2));
        for (int row = 0; row < max_floc_rows; ++row) {
            if (e.floc[0][row] == 0 && e.floc[1][row] == 0) break;
            put(floc_line(e, row));
        }
    }
    put("=\n");
}

// Entries not yet made are zero: no member.
bool is_member(const StructTable& table, int index) {
    return static_cast<std::size_t>(index) < table.entries.size() &&
           table.entries[static_cast<std::size_t>(index)].ident == MEMBER;
}

}  // namespace

void dump_struct_table(StructTable& table, OutStream& symbol_file) {
    auto put = [&](std::string_view line) { symbol_file.write(line); };
    const int used = table.touched;  // entries past this are all zero: empty names
    int i = 0;
    while (i < used) {
        struct_symbol_entry& e = table.entries[static_cast<std::size_t>(i)];
        if (e.name.empty()) {
            ++i;
            continue;
        }
        if (e.location == 0 && e.has_location == 0 && is_member(table, i + 1)) {
            ++i;
            while (is_member(table, i)) ++i;
            continue;
        }
        write_struct_record(e, i, floc_rows, put);
        ++i;
    }
}

void dump_ieee_struct_table(RunState& run, std::vector<struct_symbol_entry>& entries, OutStream& symbol_file,
                            std::uint16_t level) {
    auto put = [&](std::string_view line) { emit_line(run, symbol_file, line, level); };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        struct_symbol_entry& e = entries[i];
        if (e.name.empty()) continue;
        write_struct_record(e, static_cast<int>(i), 1, put);
    }
}

}  // namespace kestrix
