/*
 * Line stops are derived by walking each line table's rows in order. A group ends at an end of
 * sequence, at a set_file, or when the row's file changes. Within a group, Grouping keeps, for
 * each line number, the lowest address and the lowest is_stmt address, and write_out emits one
 * stop per line. A sequence whose start passes discarded_sequence_start is recorded as a span and
 * its rows are skipped, and discarded_sequences applies the same test to readelf's rows.
 */
#include "line_stops.h"

#include "dwarf_tree.h"
#include "expectations.h"

#include <algorithm>
#include <optional>

namespace realcc {

namespace {

// The line tables' addresses have the size of the modules' addresses.
constexpr int address_size = 4;

// The rows of one line gathered in a group.
struct GatheredLine {
    // Empty until a row of this line with is_stmt is seen; then the stop falls back to lowest.
    std::optional<std::uint64_t> lowest_stmt;
    std::uint64_t lowest = 0;
};

class Grouping {
public:
    Grouping(LineStops& out, const LineFileRules& rules) : out_(out), rules_(rules) {}

    void table(const LineTable& t) {
        std::optional<std::uint64_t> file;
        std::optional<std::uint64_t> sequence_start;
        for (const auto& row : t.rows) {
            if (!sequence_start) sequence_start = row.address;
            // Decided by the sequence's first row, so every row of one sequence gets the same
            // answer.
            const bool discarded = discarded_sequence_start(*sequence_start, rules_);
            if (row.end_sequence) {
                // The end row's address closes the span, so the span runs from the first address
                // up to, but not including, the end address.
                if (discarded) out_.discarded.push_back({*sequence_start, row.address});
                out_.sequence_ends.insert(row.address);
                write_out();
                file.reset();
                sequence_start.reset();
                continue;
            }
            if (discarded) continue;
            // This must run before file_name_ is updated, because write_out labels the gathered
            // lines with the file they were gathered under.
            if (row.after_set_file || (file && row.file != *file)) write_out();
            file = row.file;
            file_name_ = t.file_name(row.file);
            // Lines 0 (code of no line) and those past the line file's
            // limit are never written.
            if (row.line == 0 || row.line >= rules_.line_limit) continue;
            out_.row_addresses[{file_name_, row.line}].insert(row.address);
            gather(row);
        }
        // Rows after the last end of a sequence are never written out.
        lines_.clear();
    }

private:
    void gather(const LineTableRow& row) {
        auto [it, fresh] = lines_.try_emplace(row.line);
        GatheredLine& line = it->second;
        line.lowest = fresh ? row.address : std::min(line.lowest, row.address);
        if (row.is_stmt) line.lowest_stmt = std::min(line.lowest_stmt.value_or(row.address), row.address);
    }

    void write_out() {
        for (const auto& [number, line] : lines_)
            out_.stops.push_back({file_name_, number, line.lowest_stmt.value_or(line.lowest)});
        lines_.clear();
    }

    LineStops& out_;
    const LineFileRules& rules_;
    // Keyed by line number, so write_out emits stops in line order, not address order.
    std::map<std::uint64_t, GatheredLine> lines_;
    std::string file_name_;
};

}  // namespace

bool discarded_sequence_start(std::uint64_t start, const LineFileRules& rules) {
    return discarded_address(start, address_size) && !within(rules.code, start);
}

std::vector<AddressRange> discarded_sequences(const std::vector<DecodedRow>& rows, const LineFileRules& rules) {
    std::vector<AddressRange> spans;
    std::optional<std::uint64_t> start;
    for (const auto& row : rows) {
        if (!start) start = row.address;
        if (!row.end_sequence) continue;
        if (discarded_sequence_start(*start, rules)) spans.push_back({*start, row.address});
        start.reset();
    }
    return spans;
}

bool within(const std::vector<AddressRange>& spans, std::uint64_t address) {
    for (const auto& span : spans)
        if (address >= span.begin && address < span.end) return true;
    return false;
}

LineStops derive_line_stops(const std::vector<LineTable>& tables, const LineFileRules& rules) {
    LineStops out;
    Grouping grouping(out, rules);
    for (const auto& t : tables) grouping.table(t);
    return out;
}

}  // namespace realcc
