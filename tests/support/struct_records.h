// Reads the struct records of a symbol file back into records of named
// fields, so that tests can check fields instead of whole texts.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kestrix::testing {

struct StructRecord {
    int index = -1;
    std::map<std::string, std::string> fields;  // "nest" -> "1", "kind" -> "POINTER ", ...
    std::vector<std::string> floc;               // the texts inside "+ floc[...]", in order
    std::string at(const std::string& field) const {
        auto it = fields.find(field);
        return it == fields.end() ? "<none>" : it->second;
    }
    bool has(const std::string& field) const { return fields.count(field) != 0; }
};

// The records of `text`, skipping every line that is not part of one.
std::vector<StructRecord> parse_struct_records(const std::string& text);

}  // namespace kestrix::testing
