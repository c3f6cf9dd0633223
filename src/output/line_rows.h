// The rows of one group of the line file as DWARF reads them ("-g"): every
// line number from 1 to 2^32 - 1 is kept, and a line's record carries where
// a debugger stops for it: the lowest address among the line's rows of the
// group that begin a statement (is_stmt), or the lowest of its rows when
// none does.
//
// The rows are kept as 64-bit keys, the line above the address, in two
// lists by is_stmt, and sorted when the group is written out: memory in
// proportion to the group's rows, time to the rows (and their logarithm),
// whatever the line numbers are. A long group is folded down to one key per
// line and list as it grows, so that memory follows the group's distinct
// lines rather than its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/out_stream.h"
#include "driver/run_state.h"

namespace kestrix {

// Rows of a group kept before the lists are first folded: 512 KB of keys,
// beyond the groups of almost every real program.
constexpr std::size_t line_rows_first_fold = std::size_t{1} << 16;

struct LineRowGroup {
    std::vector<std::uint64_t> statements;  // rows with is_stmt set
    std::vector<std::uint64_t> others;      // rows without
    // The rows held at which the lists are next folded.
    std::size_t fold_at = line_rows_first_fold;
};

// Keeps the row (line, address). Line 0 (code of no source line) is
// dropped: it never gives a record.
void record_line_row(LineRowGroup& rows, std::uint32_t line, std::uint32_t address, bool is_stmt);

// True when a row is kept.
bool line_rows_pending(const LineRowGroup& rows);

// Writes "+0x%08lX % 5lu\n" for every line of the kept rows in ascending
// line order, one record per line at the address a debugger stops at,
// counting each in run.line_count, and empties the rows.
void flush_line_rows(LineRowGroup& rows, OutStream& line_file, RunState& run);

// Empties the rows without writing (their memory is kept for the next group).
void clear_line_rows(LineRowGroup& rows);

}  // namespace kestrix
