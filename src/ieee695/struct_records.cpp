#include "ieee695/struct_records.h"

#include <string_view>
#include <utility>

#include "ieee695/ieee_text.h"

namespace kestrix::ieee695 {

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

// The readers name types from a fixed list, so the short form of a long
// name is nearly always an exact match; any other text takes the general
// (case-blind, whole-word) rule.
std::string_view short_type_name(const std::string& typen, std::string& general) {
    static constexpr std::pair<std::string_view, std::string_view> exact[] = {
        {"unsigned char", "Uchar"},  {"signed char", "char"},  {"unsigned short", "Ushort"},
        {"signed short", "short"},   {"unsigned int", "Uint"}, {"signed int", "int"},
        {"unsigned long", "Ulong"},  {"signed long", "long"},
    };
    const char first = typen[0];
    if (first != 'u' && first != 'U' && first != 's' && first != 'S') return typen;
    for (const auto& [long_form, short_form] : exact)
        if (typen == long_form) return short_form;
    general = typen;
    normalise_type_name(general);
    return general;
}

// Puts the lines of one record at `p`. Each line is at most its texts and
// 92 characters more (the "+ ele" line of seven 11-character numbers is
// the longest); all lines of a record but their texts add up to at most
// 504 characters (with the "/" of traced lines), within what record_bound
// allows for.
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
    void first_floc_row(const struct_symbol_entry& e) {
        open("+ floc");
        *p_++ = '0';
        for (int column = 0; column < 3; ++column) {
            p_ = put_text(p_, " 0x");
            p_ = put_hex(p_, e.floc[column][0]);
        }
        *p_++ = ' ';
        p_ = put_decimal(p_, static_cast<std::int32_t>(e.floc[3][0]));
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

    char* p_;
    bool traced_;
};

std::size_t record_bound(const struct_symbol_entry& e, std::string_view typen) {
    return 640 + e.name.size() + typen.size() + e.regn.size();
}

}  // namespace

std::string_view render_struct_record(std::vector<char>& room, const struct_symbol_entry& e, std::size_t index,
                                      bool traced) {
    std::string general;
    const std::string_view typen = e.typen.empty() ? std::string_view("void") : short_type_name(e.typen, general);
    const std::size_t bound = record_bound(e, typen);
    if (room.size() < bound) room.resize(bound);  // the room only grows: it is not cleared per record
    RecordWriter w(room.data(), traced);
    w.decimal(": index", static_cast<std::int64_t>(index));
    w.decimal("+ nest", e.nest);
    w.text("+ name", e.name);
    w.hex("+ location", e.location);
    w.text("+ typen", typen);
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
        if (e.floc[0][0] != 0 || e.floc[1][0] != 0) w.first_floc_row(e);
    }
    w.whole("=\n");
    return std::string_view(room.data(), static_cast<std::size_t>(w.end() - room.data()));
}

void write_struct_records(RunState& run, const std::vector<struct_symbol_entry>& entries, std::size_t count,
                          OutStream& symbol_file, LineLevel level, std::vector<char>& room) {
    const bool traced = level == LineLevel::traced;
    for (std::size_t i = 0; i < count && i < entries.size(); ++i) {
        const struct_symbol_entry& e = entries[i];
        if (e.name.empty()) continue;
        const std::string_view record = render_struct_record(room, e, i, traced);
        symbol_file.write(record);
        if (traced && run.console) run.console->write(record);
    }
}

}  // namespace kestrix::ieee695
