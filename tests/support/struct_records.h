// Reads the struct records of a symbol file back into records of named
// fields, so that tests can check the fields they are about instead of whole
// texts: ": index[0]" opens a record, "+ name[value]" lines fill it, "="
// closes it. With `prefix` "/" only the commented copies of trace mode are
// read; with "" only the plain records.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kestrix::testing {

struct StructRecord {
    int index = -1;
    std::map<std::string, std::string> fields;  // "index" -> "0", "kind" -> "POINTER ", ...
    std::vector<std::string> floc;               // the texts inside "+ floc[...]", in order
    std::string at(const std::string& field) const {
        auto it = fields.find(field);
        return it == fields.end() ? "<none>" : it->second;
    }
    bool has(const std::string& field) const { return fields.count(field) != 0; }
};

std::vector<StructRecord> parse_struct_records(const std::string& text, const std::string& prefix = "");

// Checks the named fields of one record; a field missing from it fails.
void expect_fields(const StructRecord& record, const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace kestrix::testing
