// The struct records of the IEEE-695 reader's symbol table, rendered by
// render_struct_record (output/struct_table.h) into room kept for the
// conversion, with at most one location row, and written in one piece.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "driver/out_stream.h"
#include "driver/run_state.h"
#include "driver/trace.h"
#include "output/struct_table.h"

namespace kestrix::ieee695 {

// The record of `entry` as entry `index`, rendered in `room` (made larger
// when the record may not fit); with `traced` every line begins with "/".
std::string_view render_struct_record(std::vector<char>& room, const struct_symbol_entry& entry, std::size_t index,
                                      bool traced);

// Writes entries 0 to count - 1 that have a name, in order, as struct
// records to the symbol file; at the traced level as commented lines that
// the console shows too.
void write_struct_records(RunState& run, const std::vector<struct_symbol_entry>& entries, std::size_t count,
                          OutStream& symbol_file, LineLevel level, std::vector<char>& room);

}  // namespace kestrix::ieee695
