// Reads the struct records of a symbol file back into fields, so that a
// test can check the fields it is about: ": index[0]" opens a record,
// "+ name[value]" lines fill it, "=" closes it. With `prefix` "/" only the
// commented copies are read; with "" only the plain records.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace kestrix::testing {

using StructRecord = std::map<std::string, std::string>;

std::vector<StructRecord> parse_struct_records(const std::string& file, const std::string& prefix = "");

// Checks the named fields of one record; a field missing from it fails.
void expect_fields(const StructRecord& record, const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace kestrix::testing
