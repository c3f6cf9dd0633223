// Compares what kestrix wrote for one module with what the tools' view of
// the module calls for (expectations.h), category by category.
#pragma once

#include "expectations.h"
#include "tool_output.h"
#include "support/struct_records.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace realcc {

using kestrix::testing::StructRecord;

// One category's count of agreements and its disagreements.
struct Tally {
    int ok = 0;
    int total = 0;
    std::vector<std::string> disagreements;  // not excused
    std::string text() const { return std::to_string(ok) + "/" + std::to_string(total); }
};

struct Outcome {
    // The symbols and members as the tools list them.
    Tally variables, functions, members;
    // What a debugger relies on: the lines where it stops, each local in its
    // function, the ranges of units, nothing invented, members where they
    // belong.
    Tally lines, locals, ranges, stops, accounted, nesting;
    std::vector<std::string> failures;  // the run itself: an exit status, no output
    std::vector<std::string> excused;
    std::vector<int> unit_versions, line_versions;

    // The categories by name, the tools' view first.
    std::vector<std::pair<std::string, const Tally*>> base_categories() const;
    std::vector<std::pair<std::string, const Tally*>> debugger_categories() const;
    // Agreement in the base categories, and in the debugger's too when asked.
    bool passed(bool with_debugger_categories) const;
};

// A symbol of the symbol file: its record of index 0 and its members.
struct WrittenSymbol {
    StructRecord head;
    std::vector<StructRecord> members;
    bool used = false;
};

std::vector<WrittenSymbol> group_symbols(const std::vector<StructRecord>& records);
std::optional<std::uint64_t> field_number(const StructRecord& r, const std::string& field);
bool has_kind(const StructRecord& r, const std::string& flag);

// Disagreements that cannot go away, each with the reason. `module` is a
// prefix of the module name ("gcc-sh4-O2"), `check` a prefix of the
// disagreement text ("line functions.c:14").
struct KnownDisagreement {
    std::string module;
    std::string check;
    std::string reason;
};

class Comparison {
public:
    Comparison(const std::string& module, Outcome& outcome) : module_(module), outcome_(outcome) {}

    void variables(const Expectations& e, std::vector<WrittenSymbol>& symbols);
    void functions(const Expectations& e, std::vector<WrittenSymbol>& symbols);
    void lines(const Expectations& e, const std::vector<LineRecord>& written);

    // Debugger categories (debugger_checks.cpp). They look at the symbols
    // afresh, whatever the checks above matched.
    void locals(const Expectations& e, const std::vector<WrittenSymbol>& symbols);
    void ranges(const Expectations& e, const std::vector<WrittenSymbol>& symbols);
    void stops(const Expectations& e, const std::vector<LineRecord>& written);
    void accounted(const Expectations& e, const std::vector<WrittenSymbol>& symbols);
    void nesting(const Expectations& e, const std::vector<WrittenSymbol>& symbols);

private:
    void disagree(Tally& tally, const std::string& text);
    void members(const ExpectedVariable& v, WrittenSymbol& symbol);

    const std::string& module_;
    Outcome& outcome_;
};

std::string addresses_text(const std::set<std::uint64_t>& set);

}  // namespace realcc
