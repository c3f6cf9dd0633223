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
// A sequence that starts at a discarded address (dwarf_tree.h) where no code
// of the file lies describes code the linker dropped: no debugger stops
// there, and its rows are not written. Its rows are not expected, and a
// record of it is held against the line file.
//
// The plain reading keeps lines below 10000 only (its table of 10,000
// slots); "-g" keeps every line number.
#pragma once

#include "tool_output.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace realcc {

// Every line number a line table can hold, and the limit of the plain
// reading.
inline constexpr std::uint64_t every_line = ~std::uint64_t{0};
inline constexpr std::uint64_t plain_line_limit = 10000;

// What the line file is held to besides the rows: the line numbers below
// `line_limit`, and where the file's code lies (its allocated executable
// sections), which tells a sequence of discarded code from one of code that
// lies at such an address.
struct LineFileRules {
    std::uint64_t line_limit = every_line;
    std::vector<AddressRange> code;
};

// True when a sequence that starts at `start` is discarded code.
bool discarded_sequence_start(std::uint64_t start, const LineFileRules& rules);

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

LineStops derive_line_stops(const std::vector<LineTable>& tables, const LineFileRules& rules);

// The spans of the sequences among readelf's rows that are discarded code.
std::vector<AddressRange> discarded_sequences(const std::vector<DecodedRow>& rows, const LineFileRules& rules);
bool within(const std::vector<AddressRange>& spans, std::uint64_t address);

}  // namespace realcc
