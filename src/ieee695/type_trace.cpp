/*
 * Writes the trace lines for one type entry. trace_type_record returns at once when tracing is
 * off. Otherwise first_line builds the type's opening line from its letter, using type_line for
 * the "/TY[...]" start and name_and_base as the ending of types built on another. After that line,
 * enumerations, structures, unions and procedures add one "/----------ele[" line per member. Every
 * line is built in the state's shared text_scratch and goes to the symbol file through trace_line.
 */
#include "ieee695/type_trace.h"

#include "driver/trace.h"
#include "ieee695/ieee_text.h"

namespace kestrix::ieee695 {

namespace {

// "/TY[0x<index>] " + `what`: the start of every type's first line.
TraceText& type_line(TraceText& line, const ieee_type_entry& type, std::string_view what) {
    // The type index is shown in hex behind a literal "0x", as are all the indexes on these lines.
    return line.text("/TY[0x").hex(type.type_index).text("] ").text(what);
}

// " NN[0x<name index>] Type[0x<base>]\n": the end of the lines of types
// built on another.
TraceText& name_and_base(TraceText& line, const ieee_type_entry& type) {
    return line.text(" NN[0x").hex(type.name_index).text("] Type[0x").hex(type.base_type).text("]\n");
}

void trace_fields(IeeeState& state, const ieee_type_entry& type) {
    for (const type_member& member : type.members) {
        TraceText line(state.text_scratch);
        // A bit-field member's offset is shown as the stored bit count; it is not turned into
        // bytes here.
        line.text("/----------ele[").text(member.name).text("] off[0x").hex(member.value);
        line.text("] TY[0x").hex(member.type_index).text("]\n");
        trace_line(state.run(), &state.symbol_file(), line.view());
    }
}

void trace_enumerators(IeeeState& state, const ieee_type_entry& type) {
    for (const type_member& member : type.members) {
        TraceText line(state.text_scratch);
        line.text("/----------ele[").text(member.name).text("] val[0x").hex(member.value).text("]\n");
        trace_line(state.run(), &state.symbol_file(), line.view());
    }
}

void trace_parameters(IeeeState& state, const ieee_type_entry& type) {
    // Parameters have no names, so they are numbered from 1 in their record order.
    int number = 0;
    for (const type_member& parameter : type.members) {
        TraceText line(state.text_scratch);
        line.text("/----------ele[").decimal(++number).text("] TY[0x").hex(parameter.type_index).text("]\n");
        trace_line(state.run(), &state.symbol_file(), line.view());
    }
}

// The first line of a type, or nothing for a letter that has none.
bool first_line(TraceText& line, const ieee_type_entry& type) {
    switch (type.letter) {
        case letter_small_pointer:
            name_and_base(type_line(line, type, "pointer(16)"), type);
            return true;
        case letter_large_pointer:
            name_and_base(type_line(line, type, "pointer(24)"), type);
            return true;
        case letter_typedef:
            name_and_base(type_line(line, type, "typedef[").text(type.name).text("]"), type);
            return true;
        case letter_enumeration:
            // An enumeration is built on no other type, so its line ends with its own name index
            // instead of name_and_base.
            type_line(line, type, "enum[").text(type.name).text("] NN[0x").hex(type.name_index).text("]\n");
            return true;
        case letter_structure:
        case letter_union:
            type_line(line, type, type.letter == letter_structure ? "struct[" : "union[").text(type.name);
            line.text("] NN[0x").hex(type.name_index).text("] Size[").decimal(type.size).text("]\n");
            return true;
        case letter_array:
            // size holds the high bound, so a bound of 9 is shown as "array[10]".
            type_line(line, type, "array[").decimal(static_cast<int>(type.size) + 1).text("]");
            name_and_base(line, type);
            return true;
        case letter_bit_field:
            type_line(line, type, "bit[").decimal(type.size).text("]");
            name_and_base(line, type);
            return true;
        case letter_procedure:
            // argc is the declared count kept in size. Above 256 the parameters were never read,
            // so no element lines follow it.
            type_line(line, type, "function NN[0x").hex(type.name_index).text("] argc[").decimal(type.size);
            line.text("],Type[0x").hex(type.base_type).text("]\n");
            return true;
        case letter_void:
            type_line(line, type, "void NN[0x").hex(type.name_index).text("]\n");
            return true;
        // A letter not named in TypeLetter has no line, and the caller then writes nothing for the
        // type.
        default:
            return false;
    }
}

}  // namespace

void trace_type_record(IeeeState& state, const ieee_type_entry& type) {
    // The check comes first, so no text is built when tracing is off.
    if (!state.run().tracing()) return;
    TraceText line(state.text_scratch);
    // An unknown letter also suppresses the member lines, since the function returns before the
    // switch below.
    if (!first_line(line, type)) return;
    trace_line(state.run(), &state.symbol_file(), line.view());
    // Pointers, typedefs, arrays, bit fields and void have no member lines; their opening line
    // already names their base type.
    switch (type.letter) {
        case letter_enumeration: trace_enumerators(state, type); break;
        case letter_structure:
        case letter_union: trace_fields(state, type); break;
        case letter_procedure: trace_parameters(state, type); break;
        default: break;
    }
}

}  // namespace kestrix::ieee695
