// Trace lines of one TY record, by its type letter.
#pragma once

#include "ieee695/ieee_state.h"

namespace kestrix::ieee695 {

void trace_type_record(IeeeState& state, const ieee_type_entry& type);

}  // namespace kestrix::ieee695
