#include "support/struct_records.h"

#include <sstream>

namespace kestrix::testing {

std::vector<StructRecord> parse_struct_records(const std::string& file, const std::string& prefix) {
    std::vector<StructRecord> records;
    std::istringstream lines(file);
    std::string line;
    bool open = false;
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        line.erase(0, prefix.size());
        if (prefix.empty() && !line.empty() && line[0] == '/') continue;
        if (line.rfind(": index[", 0) == 0) {
            records.emplace_back();
            records.back()["index"] = line.substr(8, line.size() - 9);
            open = true;
        } else if (line == "=") {
            open = false;
        } else if (open && line.rfind("+ ", 0) == 0) {
            const std::size_t bracket = line.find('[');
            if (bracket == std::string::npos || line.back() != ']') continue;
            records.back()[line.substr(2, bracket - 2)] = line.substr(bracket + 1, line.size() - bracket - 2);
        }
    }
    return records;
}

void expect_fields(const StructRecord& record, const std::vector<std::pair<std::string, std::string>>& fields) {
    const auto index = record.find("index");
    const std::string which = index == record.end() ? "?" : index->second;
    for (const auto& [key, value] : fields) {
        const auto found = record.find(key);
        if (found == record.end()) {
            ADD_FAILURE() << "record " << which << " has no " << key;
            continue;
        }
        EXPECT_EQ(found->second, value) << "record " << which << ": " << key;
    }
}

}  // namespace kestrix::testing
