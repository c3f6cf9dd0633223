// Variable records: an NN record with its ATN record (and, for statics,
// globals and labels, its ASN record), or with an empty name, the version
// sequence of the tool that wrote the module.
#pragma once

#include <cstdint>

#include "driver/byte_cursor.h"
#include "ieee695/ieee_state.h"

namespace kestrix::ieee695 {

// Reads one variable record after its NN code. Its fields are read in both
// passes; in the output pass it is traced and, when its kind and scope
// range call for one, written as struct records. A record cut short by the
// end of the input is neither traced nor written.
void read_variable_record(IeeeState& state, ByteCursor& cursor, Pass pass, std::uint32_t start, std::uint32_t end);

}  // namespace kestrix::ieee695
