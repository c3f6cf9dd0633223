// Where a debugger stops for each source line, derived from the rows of the
// line tables alone.
//
// The line file is written group by group: the rows of a line program are
// gathered until a sequence ends or the program sets a file, and each
// gathered line is then written once. A group's record of a line is where a
// debugger breaks for it: the lowest address among the line's rows in that
// group that begin a statement (is_stmt), or the lowest of its rows when none
// does. The row that ends a sequence marks the first address after the code
// and belongs to no line.
//
// A sequence that starts at a discarded address (dwarf_tree.h) describes code
// the linker dropped: no debugger stops there, and whether its rows are
// written is left open. Its rows are not expected, and records within its
// span are not held against the line file.
#pragma once

#include "tool_output.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace realcc {

struct ExpectedStop {
    std::string file;  // base name
    std::uint64_t line = 0;
    std::uint64_t address = 0;
};

struct LineStops {
    std::vector<ExpectedStop> stops;
    std::vector<AddressRange> discarded;  // the spans of discarded sequences
    std::set<std::uint64_t> sequence_ends;
    // Every address of each (file, line) among the rows, the end rows left out.
    std::map<std::pair<std::string, std::uint64_t>, std::set<std::uint64_t>> row_addresses;
};

LineStops derive_line_stops(const std::vector<LineTable>& tables);

// The spans of the sequences among readelf's rows that start at a discarded
// address.
std::vector<AddressRange> discarded_sequences(const std::vector<DecodedRow>& rows);
bool within(const std::vector<AddressRange>& spans, std::uint64_t address);

}  // namespace realcc
