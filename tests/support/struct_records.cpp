#include "support/struct_records.h"

#include <sstream>

namespace kestrix::testing {

std::vector<StructRecord> parse_struct_records(const std::string& text) {
    std::vector<StructRecord> records;
    std::istringstream lines(text);
    std::string line;
    bool open = false;
    while (std::getline(lines, line)) {
        if (line.rfind(": index[", 0) == 0) {
            records.emplace_back();
            records.back().index = std::stoi(line.substr(8));
            open = true;
        } else if (open && line == "=") {
            open = false;
        } else if (open && line.rfind("+ ", 0) == 0 && line.back() == ']') {
            const std::size_t bracket = line.find('[');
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

}  // namespace kestrix::testing
