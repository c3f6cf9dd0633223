/*
 * Compares the records written for one module with the expectations, category by category, and
 * adds agreements and disagreements to the shared Outcome. group_symbols first splits the flat
 * record list into symbols, each a head of index 0 followed by its member records. variables and
 * functions then claim heads through find, which marks a claimed head as used, so a head taken by
 * one expectation is not offered to a later one in either category. lines compares line records in
 * both directions. Every disagreement passes through disagree, which turns a listed known
 * disagreement into an excused agreement.
 */
#include "comparison.h"

#include <map>
#include <sstream>

namespace realcc {

namespace {

// None so far: add an entry only with the reason why kestrix cannot write
// what the tools read.
const std::vector<KnownDisagreement> known_disagreements = {};

// The object's size as the record carries it: struct_len (times the
// elements of an array) for a structure or union, total_byte otherwise.
std::uint64_t written_size(const StructRecord& r) {
    // A pointer to a structure is sized by total_byte, not by the pointed-to struct_len; only a
    // structure held in place multiplies struct_len by its element count.
    if (has_kind(r, "STRUCT") && !has_kind(r, "POINTER")) {
        std::uint64_t count = 1;
        if (has_kind(r, "ARRAY")) {
            // ele holds the number of dimensions followed by each dimension's length, and at most
            // six lengths are read: "2 3 4" gives count 3 * 4 = 12, so a struct_len of 8 yields
            // 96.
            std::istringstream ele(r.at("ele"));
            int dims = 0;
            ele >> dims;
            for (int i = 0; i < dims && i < 6; ++i) {
                std::int64_t n = 0;
                ele >> n;
                count *= static_cast<std::uint64_t>(n);
            }
        }
        // A missing or unparsable struct_len or total_byte reads as 0 here, so it disagrees with
        // any nonzero size the expectation gives.
        return field_number(r, "struct_len").value_or(0) * count;
    }
    return field_number(r, "total_byte").value_or(0);
}

// Returns the first unused symbol whose head has both the name and the location, and marks it
// used, so a second expectation of the same name and place needs another copy; nullptr when none
// is left. A head without a parsable location never matches, since nullopt equals no number.
WrittenSymbol* find(std::vector<WrittenSymbol>& symbols, const std::string& name, std::uint64_t location) {
    for (auto& s : symbols) {
        if (!s.used && s.head.at("name") == name && field_number(s.head, "location") == location) {
            s.used = true;
            return &s;
        }
    }
    return nullptr;
}

// Lists the location of every head of that name, used or not, so the message shows where the name
// was written instead; source names what gave the expected address.
std::string missing(const std::vector<WrittenSymbol>& symbols, const std::string& name, std::uint64_t location,
                    const std::string& source) {
    std::string at;
    for (const auto& s : symbols) {
        if (s.head.at("name") == name) at += (at.empty() ? "" : ", ") + s.head.at("location");
    }
    if (at.empty()) return "no record (" + source + ": " + hex(location) + ")";
    return "record at " + at + " where " + source + " gives " + hex(location);
}

}  // namespace

// The pointers point into this Outcome and stay valid only as long as it does.
std::vector<std::pair<std::string, const Tally*>> Outcome::base_categories() const {
    return {{"vars", &variables}, {"functions", &functions}, {"members", &members}};
}

std::vector<std::pair<std::string, const Tally*>> Outcome::debugger_categories() const {
    return {{"lines", &lines},         {"locals", &locals},       {"ranges", &ranges},
            {"stops", &stops},         {"accounted", &accounted}, {"nesting", &nesting}};
}

// Excused disagreements are not in any tally, so they never fail a module; any entry in failures
// always does.
bool Outcome::passed(bool with_debugger_categories) const {
    if (!failures.empty()) return false;
    for (const auto& [name, tally] : base_categories())
        if (!tally->disagreements.empty()) return false;
    if (with_debugger_categories) {
        for (const auto& [name, tally] : debugger_categories())
            if (!tally->disagreements.empty()) return false;
    }
    return true;
}

// A record of index 0 starts a new symbol and any other record joins the latest symbol as a
// member; a first record of nonzero index still starts a symbol so that it is kept.
std::vector<WrittenSymbol> group_symbols(const std::vector<StructRecord>& records) {
    std::vector<WrittenSymbol> symbols;
    for (const auto& record : records) {
        if (record.index == 0 || symbols.empty())
            symbols.push_back({record, {}, false});
        else
            symbols.back().members.push_back(record);
    }
    return symbols;
}

// Base 0 lets stoull read a 0x prefix as hex and a leading 0 as octal, so "0x10" and "16" both
// give 16. An absent or unparsable field gives nullopt.
std::optional<std::uint64_t> field_number(const StructRecord& r, const std::string& field) {
    if (!r.has(field)) return std::nullopt;
    try {
        return std::stoull(r.at(field), nullptr, 0);
    } catch (...) {
        return std::nullopt;
    }
}

// The flag matches only when a space follows it somewhere in the kind text, so each flag in that
// field must be followed by a space to be found.
bool has_kind(const StructRecord& r, const std::string& flag) { return r.at("kind").find(flag + " ") != std::string::npos; }

// std::set iterates in ascending order, so the addresses are printed sorted and separated by
// spaces.
std::string addresses_text(const std::set<std::uint64_t>& set) {
    std::string text;
    for (auto a : set) {
        if (!text.empty()) text += ' ';
        text += hex(a);
    }
    return text;
}

// A known disagreement matches by prefix on both the module name and the text. It then counts as
// an agreement and is kept in excused with its reason; otherwise it goes into the tally. The
// caller has already added it to total.
void Comparison::disagree(Tally& tally, const std::string& text) {
    for (const auto& known : known_disagreements) {
        if (module_.rfind(known.module, 0) == 0 && text.rfind(known.check, 0) == 0) {
            ++tally.ok;
            outcome_.excused.push_back(text + " (" + known.reason + ")");
            return;
        }
    }
    tally.disagreements.push_back(text);
}

// Each expected variable adds one to the variables total and its member count to the members total
// up front, so members of a variable that is not found are still counted.
void Comparison::variables(const Expectations& e, std::vector<WrittenSymbol>& symbols) {
    for (const auto& v : e.variables) {
        ++outcome_.variables.total;
        outcome_.members.total += static_cast<int>(v.members.size());
        WrittenSymbol* found = find(symbols, v.name, v.address);
        const std::string what = "variable " + v.name;
        if (!found) {
            // Every member of a missing variable is reported as well, which keeps members ok plus
            // disagreements equal to the total added above.
            disagree(outcome_.variables, what + ": " + missing(symbols, v.name, v.address, "nm"));
            for (const auto& m : v.members) disagree(outcome_.members, "member " + v.name + "." + m.name + ": no record of " + v.name);
            continue;
        }
        std::string reasons;
        const std::uint64_t size = written_size(found->head);
        // Size and typen mismatches are gathered into one text, so a variable yields at most one
        // disagreement here.
        if (size != v.type.size) reasons += " size " + std::to_string(size) + " where DWARF gives " + std::to_string(v.type.size) + ";";
        const std::string typen = found->head.at("typen");
        if (typen != v.type.typen) reasons += " typen " + typen + " where the type chain ends in " + v.type.typen + ";";
        if (reasons.empty())
            ++outcome_.variables.ok;
        else
            disagree(outcome_.variables, what + ":" + reasons);
        // Members are compared even when the head disagrees, because finding the symbol only needs
        // its name and address.
        members(v, *found);
    }
}

void Comparison::functions(const Expectations& e, std::vector<WrittenSymbol>& symbols) {
    for (const auto& f : e.functions) {
        ++outcome_.functions.total;
        if (find(symbols, f.name, f.entry))
            ++outcome_.functions.ok;
        else
            disagree(outcome_.functions, "function " + f.name + ": " + missing(symbols, f.name, f.entry, "DW_AT_low_pc"));
    }
}

// Each expected line must have a written record at one of its decoded addresses, and each written
// record must lie at an address decoded for its own file and line.
void Comparison::lines(const Expectations& e, const std::vector<LineRecord>& written) {
    std::map<std::pair<std::string, std::uint64_t>, const ExpectedLine*> expected;
    // Keyed by file and line; when two expected lines share a key, the later one is kept in this
    // map.
    for (const auto& line : e.lines) expected[{line.file, line.line}] = &line;
    std::map<std::pair<std::string, std::uint64_t>, std::vector<std::uint64_t>> found;
    for (const auto& record : written) found[{record.file, record.line}].push_back(record.address);

    for (const auto& line : e.lines) {
        ++outcome_.lines.total;
        const std::string what = "line " + line.file + ":" + std::to_string(line.line);
        auto it = found.find({line.file, line.line});
        if (it == found.end()) {
            disagree(outcome_.lines, what + ": not in the line file (decoded at " + addresses_text(line.addresses) + ")");
            continue;
        }
        bool at_row_address = false;
        // One written address among the decoded ones is enough; the second pass below judges every
        // other written address.
        for (auto address : it->second) at_row_address |= line.addresses.count(address) != 0;
        if (at_row_address) {
            ++outcome_.lines.ok;
        } else {
            disagree(outcome_.lines, what + ": written at " + addresses_text({it->second.begin(), it->second.end()}) +
                                         ", decoded at " + addresses_text(line.addresses));
        }
    }
    // Records that lie at an expected address are skipped. Each remaining record adds one check
    // that disagrees, and its text says whether its address lies in discarded_lines.
    for (const auto& record : written) {
        auto it = expected.find({record.file, record.line});
        if (it != expected.end() && it->second->addresses.count(record.address)) continue;
        ++outcome_.lines.total;
        const bool discarded = within(e.discarded_lines, record.address);
        disagree(outcome_.lines, "line " + record.file + ":" + std::to_string(record.line) + " at " + hex(record.address) +
                                     (discarded ? ": in the line file, from a sequence of discarded code"
                                                : ": in the line file, not in the decoded table"));
    }
}

// Matches members by name and prefers a record whose location equals the expected offset; failing
// that, it takes the first unused record of that name. used keeps one record from serving two
// members of the same name. Totals were already counted in variables.
void Comparison::members(const ExpectedVariable& v, WrittenSymbol& symbol) {
    std::vector<bool> used(symbol.members.size(), false);
    for (const auto& m : v.members) {
        const std::string what = "member " + v.name + "." + m.name;
        int by_name = -1, by_place = -1;
        for (std::size_t i = 0; i < symbol.members.size(); ++i) {
            const auto& r = symbol.members[i];
            if (used[i] || r.at("name") != m.name) continue;
            if (by_name < 0) by_name = static_cast<int>(i);
            if (field_number(r, "location") == m.offset) {
                by_place = static_cast<int>(i);
                break;
            }
        }
        if (by_name < 0) {
            disagree(outcome_.members, what + ": no record");
            continue;
        }
        // A record with the right name in the wrong place is still taken, so the member is
        // reported with an offset mismatch rather than as having no record.
        const int chosen = by_place >= 0 ? by_place : by_name;
        used[chosen] = true;
        const auto& r = symbol.members[chosen];
        std::string reasons;
        if (by_place < 0) reasons += " offset " + r.at("location") + " where DWARF gives " + hex(m.offset) + ";";
        // Bit fields are compared by BIT kind, bit offset and bit size instead of byte size.
        if (m.bit_field) {
            if (!has_kind(r, "BIT")) reasons += " no BIT kind for a bit field;";
            if (field_number(r, "bit_off") != m.bit_off)
                reasons += " bit_off " + r.at("bit_off") + " where DWARF gives " + hex(m.bit_off) + ";";
            if (field_number(r, "bit_size") != m.bit_size)
                reasons += " bit_size " + r.at("bit_size") + " where DWARF gives " + hex(m.bit_size) + ";";
        } else if (written_size(r) != m.type.size) {
            reasons += " size " + std::to_string(written_size(r)) + " where DWARF gives " + std::to_string(m.type.size) + ";";
        }
        if (reasons.empty())
            ++outcome_.members.ok;
        else
            disagree(outcome_.members, what + ":" + reasons);
    }
}

}  // namespace realcc
