#include "ieee695/variable_records.h"

#include <string>

#include "ieee695/ieee_encoding.h"
#include "ieee695/ieee_symbols.h"
#include "driver/trace.h"
#include "ieee695/ieee_text.h"
#include "ieee695/type_resolve.h"

namespace kestrix::ieee695 {

namespace {

// Attributes of the ATN record of a variable.
enum : std::uint8_t {
    attr_auto = 1,
    attr_register = 2,
    attr_static = 3,
    attr_extern_function = 4,
    attr_extern_variable = 5,
    attr_global = 8,
    attr_label = 19,
};

constexpr std::uint32_t void_type = 15;

struct Variable {
    std::uint32_t name_index = 0;
    std::string_view name;  // in the input
    std::uint32_t type_index = 0;
    std::uint8_t attribute = 0;
    std::uint32_t value = 0;  // frame offset, register number or address
    std::uint8_t label_flag = 0;
};

// The version sequence after an NN record with an empty name; its fields
// are taken in the fixed shape the tools write, the skipped ones as single
// bytes (they hold small constants there). A sequence of another shape
// leaves the reader out of step, and the enclosing block then ends at the
// first code it does not accept. Returns the selector.
std::uint8_t read_version_sequence(IeeeState& state, ByteCursor& cursor) {
    read_ieee_code(cursor);
    read_ieee_number(cursor);
    cursor.skip(3);
    const std::uint8_t selector = cursor.u8();
    if (selector == 4) {
        read_ieee_code(cursor);
        read_ieee_number(cursor);
        read_ieee_number(cursor);
        read_ieee_code(cursor);
        read_ieee_number(cursor);
        cursor.skip(1);
        read_ieee_code(cursor);
        read_ieee_number(cursor);
        cursor.skip(1);
        read_ieee_code(cursor);
        read_ieee_number(cursor);
        cursor.skip(2);
        const std::string_view version = read_ieee_name_view(cursor);
        if (!cursor.failed()) state.tool_version.assign(version);
    } else {
        read_ieee_code(cursor);
        read_ieee_number(cursor);
        cursor.skip(1);
        read_ieee_code(cursor);
        read_ieee_number(cursor);
        read_ieee_number(cursor);
    }
    return selector;
}

// An ASN record: its code, name index and address. False when another code
// stands there (consumed; the record ends after it). Only the first number
// of the address is read: an address written as an expression leaves its
// further terms to be read as codes, which ends the enclosing block.
bool read_address(ByteCursor& cursor, std::uint32_t& address) {
    if (read_ieee_code(cursor) != code_asn) return false;
    read_ieee_number(cursor);
    address = read_ieee_number(cursor);
    return true;
}

// The attribute's fields; false when the record ends before they are all
// read (an unknown attribute, or no ASN where one belongs).
bool read_attribute_fields(ByteCursor& cursor, Variable& v) {
    switch (v.attribute) {
        case attr_auto:
        case attr_register:
            v.value = read_ieee_number(cursor);
            return true;
        case attr_static:
        case attr_global:
            return read_address(cursor, v.value);
        case attr_label:
            read_ieee_number(cursor);
            v.label_flag = cursor.u8();
            return read_address(cursor, v.value);
        case attr_extern_function:
        case attr_extern_variable:
            return true;
        default:
            return false;
    }
}

// The word that names the attribute in the trace, and the field shown
// after the type index ("" for none).
struct TraceWords {
    std::string_view kind;
    std::string_view value_field;
};

bool trace_words(std::uint8_t attribute, TraceWords& words) {
    switch (attribute) {
        case attr_auto: words = {"] auto[", "] stack[0x"}; return true;
        case attr_register: words = {"] reg[", "] reg[0x"}; return true;
        case attr_static: words = {"] static[", "] loc[0x"}; return true;
        case attr_extern_function: words = {"] Fextrn[", ""}; return true;
        case attr_extern_variable: words = {"] Vextrn[", ""}; return true;
        case attr_global: words = {"] global[", "] loc[0x"}; return true;
        case attr_label: words = {"] label[", "] loc[0x"}; return true;  // the type index stands in the Lflg field
        default: return false;
    }
}

void trace_variable(IeeeState& state, const Variable& v) {
    TraceWords words;
    if (!state.run().tracing() || !trace_words(v.attribute, words)) return;
    TraceText line(state.text_scratch);
    line.text("/NN[0x").hex(v.name_index).text(words.kind).text(v.name);
    line.text(v.attribute == attr_label ? "] Lflg[0x" : "] TY[0x").hex(v.type_index);
    if (!words.value_field.empty()) line.text(words.value_field).hex(v.value);
    line.text("]\n");
    trace_line(state.run(), &state.symbol_file(), line.view());
}

void write_variable(IeeeState& state, const Variable& v, std::uint32_t start, std::uint32_t end) {
    const bool in_scope = start < end;
    switch (v.attribute) {
        case attr_auto: {
            const std::int32_t offset = static_cast<std::int32_t>(v.value);
            if (offset == 0 || !in_scope) return;
            begin_ieee_symbol(state, v.name, v.type_index);
            struct_symbol_entry& e = state.symbols[0];
            e.ident = LOCAL_F;
            e.fstart = start;
            e.fend = end;
            e.regcode = frame_base_code;
            e.regop1 = offset;
            e.floc[0][0] = start;
            e.floc[1][0] = end;
            e.floc[2][0] = frame_base_code;
            break;
        }
        case attr_register: {
            if (!in_scope) return;
            begin_ieee_symbol(state, v.name, v.type_index);
            struct_symbol_entry& e = state.symbols[0];
            e.ident = LOCAL_R;
            e.fstart = start;
            e.fend = end;
            e.regcode = register_code_base + v.value;
            e.floc[0][0] = start;
            e.floc[1][0] = end;
            e.floc[2][0] = e.regcode;
            break;
        }
        case attr_static: {
            if (!in_scope) return;
            begin_ieee_symbol(state, v.name, v.type_index);
            struct_symbol_entry& e = state.symbols[0];
            e.ident = LOCAL_S;
            e.location = v.value;
            e.fstart = start;
            e.fend = end;
            break;
        }
        case attr_global: {
            begin_ieee_symbol(state, v.name, v.type_index);
            struct_symbol_entry& e = state.symbols[0];
            e.ident = VARIABLE;
            e.external = 1;
            e.location = v.value;
            break;
        }
        case attr_label: {
            if (v.type_index != void_type || v.label_flag != 1) return;
            begin_ieee_symbol(state, v.name, v.type_index);
            struct_symbol_entry& e = state.symbols[0];
            e.ident = LABEL;
            e.external = 1;
            e.location = v.value;
            break;
        }
        default:
            return;
    }
    dump_ieee_table(state, LineLevel::plain);
}

}  // namespace

void read_variable_record(IeeeState& state, ByteCursor& cursor, Pass pass, std::uint32_t start, std::uint32_t end) {
    Variable v;
    v.name_index = read_ieee_number(cursor);
    v.name = read_ieee_name_view(cursor);
    if (v.name.empty()) {
        const std::uint8_t selector = read_version_sequence(state, cursor);
        if (!cursor.failed() && pass == Pass::output && selector == 4 && state.run().tracing()) {
            TraceText line(state.text_scratch);
            line.text("/NN[0x").hex(v.name_index).text("] ToolVersion[").text(state.tool_version).text("]\n");
            trace_line(state.run(), &state.symbol_file(), line.view());
        }
        return;
    }
    if (read_ieee_code(cursor) != code_atn) return;
    read_ieee_number(cursor);  // the ATN's name index
    v.type_index = read_ieee_number(cursor);
    v.attribute = cursor.u8();
    if (cursor.failed() || !read_attribute_fields(cursor, v) || cursor.failed()) return;
    if (pass == Pass::scan) return;
    trace_variable(state, v);
    write_variable(state, v, start, end);
}

}  // namespace kestrix::ieee695
