/*
 * Scans symbol-file text line by line, keeping only lines that begin with the prefix. An open flag
 * is set by an index line and cleared by "="; field lines outside an open record are ignored.
 * expect_fields then compares chosen fields of one parsed record.
 */
#include "support/struct_records.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kestrix::testing {

std::vector<StructRecord> parse_struct_records(const std::string& text, const std::string& prefix) {
    std::vector<StructRecord> records;
    std::istringstream lines(text);
    std::string line;
    bool open = false;
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        line.erase(0, prefix.size());
        // With an empty prefix, lines starting with '/' are the commented copies, and they are
        // skipped.
        if (prefix.empty() && !line.empty() && line[0] == '/') continue;
        if (line.rfind(": index[", 0) == 0) {
            records.emplace_back();
            records.back().index = std::stoi(line.substr(8));
            // ": index[12]" gives the index 12 and the field text "12", the characters between the
            // bracket and the last one.
            records.back().fields["index"] = line.substr(8, line.size() - 9);
            open = true;
        } else if (open && line == "=") {
            open = false;
        } else if (open && line.rfind("+ ", 0) == 0 && !line.empty() && line.back() == ']') {
            // The name ends at the first '[', so "+ kind[POINTER ]" gives kind with the value
            // "POINTER ". floc may repeat, and its values are kept in order.
            const std::size_t bracket = line.find('[');
            if (bracket == std::string::npos) continue;
            const std::string field = line.substr(2, bracket - 2);
            const std::string value = line.substr(bracket + 1, line.size() - bracket - 2);
            if (field == "floc")
                records.back().floc.push_back(value);
            else
                records.back().fields[field] = value;
        }
    }
    return records;
}

void expect_fields(const StructRecord& record, const std::vector<std::pair<std::string, std::string>>& fields) {
    for (const auto& [key, value] : fields) {
        if (!record.has(key)) {
            ADD_FAILURE() << "record " << record.index << " has no " << key;
            // Continues, so every listed field is checked, not only those before the first missing
            // one.
            continue;
        }
        EXPECT_EQ(record.at(key), value) << "record " << record.index << ": " << key;
    }
}

}  // namespace kestrix::testing
