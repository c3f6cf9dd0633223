/*
 * Writes the symbol table's struct entries to the symbol file as records, and at the traced level
 * to the console as well. Each record is rendered into shared room with its short type name and
 * one location row.
 */
#include "ieee695/struct_records.h"

#include <string_view>

namespace kestrix::ieee695 {

std::string_view render_struct_record(std::vector<char>& room, const struct_symbol_entry& e, std::size_t index,
                                      bool traced) {
    return kestrix::render_struct_record(room, e, short_type_name(e.typen), index, RecordStyle{traced, 1});
}

void write_struct_records(RunState& run, const std::vector<struct_symbol_entry>& entries, std::size_t count,
                          OutStream& symbol_file, LineLevel level, std::vector<char>& room) {
    const bool traced = level == LineLevel::traced;
    // Both bounds apply, so a count beyond the table writes only the entries that exist.
    for (std::size_t i = 0; i < count && i < entries.size(); ++i) {
        const struct_symbol_entry& e = entries[i];
        // Unnamed entries are skipped, but i still advances, so each record keeps its table
        // position as its index.
        if (e.name.empty()) continue;
        const std::string_view record = render_struct_record(room, e, i, traced);
        symbol_file.write(record);
        if (traced && run.console) run.console->write(record);
    }
}

}  // namespace kestrix::ieee695
