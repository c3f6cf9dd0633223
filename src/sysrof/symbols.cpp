#include "sysrof/symbols.h"

#include <algorithm>
#include <string_view>

#include "driver/field_readers.h"
#include "sysrof/sysrof_text.h"

namespace kestrix::sysrof {

namespace {

// Integer and floating-point codes take their tag from the size; every
// other code's tag is the same whatever the size.
bool tag_needs_size(std::uint8_t code) { return code == integer_type || code == floating_type; }

std::string_view type_tag(std::uint8_t code, std::uint32_t size) {
    if (code == character_type) return "(BYTE)";
    if (code == integer_type) {
        if (size == 1) return "(BYTE)";
        if (size == 2) return "(WORD)";
        if (size == 4) return "(LONG)";
    }
    if (code == floating_type) {
        if (size == 4) return "(FLOT)";
        if (size == 8) return "(DBLE)";
        if (size == 10) return "(LGDL)";
    }
    return "(VOID)";
}

// Writes a symbol line up to its tag and then `ending`.
void write_symbol_line(OutStream& out, std::uint32_t address, std::string_view name, std::string_view tag,
                       std::string_view ending) {
    char* p = text_room(out, symbol_line_start_size_max(name, tag) + ending.size());
    p = put_symbol_line_start(p, address, name, tag);
    end_text(out, std::copy(ending.begin(), ending.end(), p));
}

}  // namespace

// A record cut off by its end is read as far as its fields go: fields that
// are missing make the symbol write nothing (like an unknown class), and a
// symbol already counted stays counted.
void read_symbol_record(SysrofState& state, ByteCursor payload) {
    state.symbol_name.clear();
    state.symbol_address = 0;
    state.pending_symbol_kind.reset();

    const std::uint8_t width = state.address_width;
    std::uint8_t flags = payload.u8();
    if (payload.failed() || !(flags & 1)) return;
    const auto kind = static_cast<SymbolKind>(flags >> 1);
    if (kind != SymbolKind::object && kind != SymbolKind::code && kind != SymbolKind::function) return;
    state.pending_symbol_kind = kind;

    payload.skip(2);
    read_counted_name(payload, state.symbol_name);
    if (kind == SymbolKind::function && !payload.failed()) state.scope_name = state.symbol_name;

    std::uint16_t scope_selector = payload.be16();
    std::uint8_t symbol_class = payload.u8();
    read_address_field(payload, width);  // not used
    if (payload.failed() || (symbol_class != external_class && symbol_class != scoped_class)) {
        state.pending_symbol_kind.reset();
        return;
    }

    state.run().count_symbol();

    std::uint16_t section = payload.be16();
    std::uint32_t offset = read_address_field(payload, width);
    state.symbol_address = section_base(state, section) + offset;
    if (symbol_class == external_class) {
        read_counted_name(payload, state.symbol_name);
    } else {
        state.symbol_name += '@';
        state.symbol_name += scope_selector == 0 ? state.current_file_name : state.scope_name;
    }
    if (payload.failed()) {
        state.pending_symbol_kind.reset();
        return;
    }

    if (symbol_class == external_class && kind == SymbolKind::code) {
        write_symbol_line(state.symbol_file(), state.symbol_address, state.symbol_name, "(VOID)", "\n");
        state.pending_symbol_kind.reset();
    }
}

bool write_symbol_type(SysrofState& state, ByteCursor payload) {
    if (!state.pending_symbol_kind) return false;
    state.pending_symbol_kind.reset();
    std::uint8_t code = payload.u8();
    // A type record without its code gives the symbol no line; one cut off
    // before its size still gives it a line when the code alone fixes the
    // tag.
    if (payload.failed()) return false;
    std::uint32_t size = read_address_field(payload, state.address_width);
    if (payload.failed() && tag_needs_size(code)) return false;
    write_symbol_line(state.symbol_file(), state.symbol_address, state.symbol_name, type_tag(code, size), " ");
    return true;
}

// Dimensions whose entry carries no bound (flag bits 6 or 7 set, as for an
// array of unknown size) are written as 0. Every dimension of the record is
// written, however many there are. An array record cut off before all its
// dimensions ends the line without bounds.
void write_array_bounds(SysrofState& state, ByteCursor payload) {
    OutStream& out = state.symbol_file();
    payload.skip(state.address_width);
    std::uint8_t dimensions = payload.u8();
    if (payload.failed() || dimensions == 0) {
        out.put('\n');
        return;
    }
    constexpr std::size_t entry_size = 11;
    // "[", the count and a blank, each bound (at most 11 characters) and a
    // blank, "]\n".
    constexpr std::size_t bound_size_max = 12;
    char* const start = text_room(out, 1 + 4 + dimensions * bound_size_max + 2);
    char* p = start;
    *p++ = '[';
    p = put_decimal(p, dimensions);
    *p++ = ' ';
    for (unsigned i = 1; i <= dimensions; ++i) {
        ByteCursor entry = payload.at(payload.position() + (i - 1) * entry_size);
        entry.skip(1);
        std::uint8_t flags = entry.u8();
        std::int32_t bound = 0;
        if ((flags & 0xC0) == 0) bound = static_cast<std::int32_t>(read_address_field(entry, state.address_width));
        if (entry.failed()) {
            *start = '\n';
            end_text(out, start + 1);
            return;
        }
        p = put_decimal(p, bound);
        *p++ = ' ';
    }
    *p++ = ']';
    *p++ = '\n';
    end_text(out, p);
}

}  // namespace kestrix::sysrof
