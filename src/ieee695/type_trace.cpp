#include "ieee695/type_trace.h"

#include "ieee695/ieee_trace.h"

namespace kestrix::ieee695 {

namespace {

void trace_members(IeeeState& state, const ieee_type_entry& type) {
    for (const type_member& member : type.members)
        trace_format(state.run(), &state.symbol_file(), "/----------ele[%s] off[0x%X] TY[0x%X]\n", member.name.c_str(),
                     member.value, member.type_index);
}

}  // namespace

void trace_type_record(IeeeState& state, const ieee_type_entry& type) {
    if (!state.run().tracing()) return;
    RunState& run = state.run();
    OutStream* file = &state.symbol_file();
    const char* name = type.name.c_str();
    switch (type.letter) {
        case letter_small_pointer:
            trace_format(run, file, "/TY[0x%X] pointer(16) NN[0x%X] Type[0x%X]\n", type.type_index, type.name_index,
                         type.base_type);
            break;
        case letter_large_pointer:
            trace_format(run, file, "/TY[0x%X] pointer(24) NN[0x%X] Type[0x%X]\n", type.type_index, type.name_index,
                         type.base_type);
            break;
        case letter_typedef:
            trace_format(run, file, "/TY[0x%X] typedef[%s] NN[0x%X] Type[0x%X]\n", type.type_index, name,
                         type.name_index, type.base_type);
            break;
        case letter_enumeration:
            trace_format(run, file, "/TY[0x%X] enum[%s] NN[0x%X]\n", type.type_index, name, type.name_index);
            for (const type_member& member : type.members)
                trace_format(run, file, "/----------ele[%s] val[0x%X]\n", member.name.c_str(), member.value);
            break;
        case letter_structure:
            trace_format(run, file, "/TY[0x%X] struct[%s] NN[0x%X] Size[%d]\n", type.type_index, name,
                         type.name_index, static_cast<int>(type.size));
            trace_members(state, type);
            break;
        case letter_union:
            trace_format(run, file, "/TY[0x%X] union[%s] NN[0x%X] Size[%d]\n", type.type_index, name,
                         type.name_index, static_cast<int>(type.size));
            trace_members(state, type);
            break;
        case letter_array:
            trace_format(run, file, "/TY[0x%X] array[%d] NN[0x%X] Type[0x%X]\n", type.type_index,
                         static_cast<int>(type.size) + 1, type.name_index, type.base_type);
            break;
        case letter_bit_field:
            trace_format(run, file, "/TY[0x%X] bit[%d] NN[0x%X] Type[0x%X]\n", type.type_index,
                         static_cast<int>(type.size), type.name_index, type.base_type);
            break;
        case letter_procedure: {
            trace_format(run, file, "/TY[0x%X] function NN[0x%X] argc[%d],Type[0x%X]\n", type.type_index,
                         type.name_index, static_cast<int>(type.size), type.base_type);
            int number = 0;
            for (const type_member& parameter : type.members)
                trace_format(run, file, "/----------ele[%d] TY[0x%X]\n", ++number, parameter.type_index);
            break;
        }
        case letter_void:
            trace_format(run, file, "/TY[0x%X] void NN[0x%X]\n", type.type_index, type.name_index);
            break;
        default:
            break;
    }
}

}  // namespace kestrix::ieee695
