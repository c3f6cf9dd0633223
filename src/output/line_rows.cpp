#include "output/line_rows.h"

#include <algorithm>

#include "output/output_files.h"

namespace kestrix {

namespace {

// The line above the address: keys sort by line, then by address.
std::uint64_t row_key(std::uint32_t line, std::uint32_t address) { return std::uint64_t{line} << 32 | address; }
std::uint32_t key_line(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
std::uint32_t key_address(std::uint64_t key) { return static_cast<std::uint32_t>(key); }

// Sorts the keys and keeps the first of each line: its lowest address.
void keep_lowest_per_line(std::vector<std::uint64_t>& keys) {
    std::sort(keys.begin(), keys.end());
    const auto same_line = [](std::uint64_t a, std::uint64_t b) { return key_line(a) == key_line(b); };
    keys.erase(std::unique(keys.begin(), keys.end(), same_line), keys.end());
}

// Folds both lists to one key per line; the next fold comes when the rows
// have at least doubled, so that folding costs no more than the sort of
// the rows would.
void fold(LineRowGroup& rows) {
    keep_lowest_per_line(rows.statements);
    keep_lowest_per_line(rows.others);
    rows.fold_at = std::max(line_rows_first_fold, 2 * (rows.statements.size() + rows.others.size()));
}

// Visits every line of the folded lists in ascending order with the
// address of its record: the lowest statement row, else the lowest row.
template <typename Visit>
void visit_records(const std::vector<std::uint64_t>& statements, const std::vector<std::uint64_t>& others,
                   Visit visit) {
    std::size_t s = 0, o = 0;
    while (s < statements.size() || o < others.size()) {
        std::uint64_t key;
        if (o == others.size() || (s < statements.size() && key_line(statements[s]) <= key_line(others[o]))) {
            key = statements[s++];
            if (o < others.size() && key_line(others[o]) == key_line(key)) ++o;  // the statement row wins
        } else {
            key = others[o++];
        }
        visit(key_line(key), key_address(key));
    }
}

}  // namespace

void record_line_row(LineRowGroup& rows, std::uint32_t line, std::uint32_t address, bool is_stmt) {
    if (line == 0) return;
    std::vector<std::uint64_t>& keys = is_stmt ? rows.statements : rows.others;
    const std::uint64_t key = row_key(line, address);
    // A row of the same line as the one kept last in its list, at an
    // address no lower, can never give the record: compilers write a line's
    // rows one after another, so most rows end here.
    if (!keys.empty() && key_line(keys.back()) == line && keys.back() <= key) return;
    keys.push_back(key);
    if (rows.statements.size() + rows.others.size() >= rows.fold_at) fold(rows);
}

bool line_rows_pending(const LineRowGroup& rows) { return !rows.statements.empty() || !rows.others.empty(); }

void flush_line_rows(LineRowGroup& rows, OutStream& line_file, RunState& run) {
    if (!line_rows_pending(rows)) return;
    keep_lowest_per_line(rows.statements);
    keep_lowest_per_line(rows.others);
    // The records are gathered in a block on the stack and written a block
    // at a time rather than appended one by one.
    char block[4096];
    char* p = block;
    visit_records(rows.statements, rows.others, [&](std::uint32_t line, std::uint32_t address) {
        run.count_line();
        p = put_line_record(p, address, line);
        if (static_cast<std::size_t>(block + sizeof block - p) < max_line_record) {
            line_file.write(std::string_view(block, static_cast<std::size_t>(p - block)));
            p = block;
        }
    });
    if (p != block) line_file.write(std::string_view(block, static_cast<std::size_t>(p - block)));
    clear_line_rows(rows);
}

void clear_line_rows(LineRowGroup& rows) {
    rows.statements.clear();
    rows.others.clear();
    rows.fold_at = line_rows_first_fold;
}

}  // namespace kestrix
