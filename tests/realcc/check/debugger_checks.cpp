// The categories of what a debugger relies on: each compares kestrix's
// records with expectations derived from the DWARF and the line tables.
#include "comparison.h"

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

namespace realcc {

namespace {

// One symbol head flattened for matching: absent or unparsable numbers read as 0 and a missing
// regn as empty, so a comparison never has to deal with a missing field.
struct Written {
    const WrittenSymbol* symbol;
    std::string name;
    std::uint64_t location, fstart, fend;
    std::string ident, regn;
};

// Keeps the symbols' order and points back into symbols, which must outlive the result.
std::vector<Written> heads(const std::vector<WrittenSymbol>& symbols) {
    std::vector<Written> result;
    for (const auto& s : symbols) {
        const StructRecord& r = s.head;
        result.push_back({&s, r.at("name"), field_number(r, "location").value_or(0), field_number(r, "fstart").value_or(0),
                          field_number(r, "fend").value_or(0), r.at("ident"), r.has("regn") ? r.at("regn") : ""});
    }
    return result;
}

std::string span_text(std::uint64_t start, std::uint64_t end) { return hex(start) + ".." + hex(end); }

std::string describe(const Written& w) {
    return "at " + hex(w.location) + " (" + w.ident + ", " + span_text(w.fstart, w.fend) + ")";
}

// The first record not yet taken that `fits`, or nothing.
template <typename Fits>
const Written* take(const std::vector<Written>& written, std::vector<bool>& taken, Fits fits) {
    // Scans in record order, so the earliest unclaimed record that fits is claimed. The taken
    // flags persist across passes, so a record serves at most one expectation.
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (!taken[i] && fits(written[i])) {
            taken[i] = true;
            return &written[i];
        }
    }
    return nullptr;
}

std::string stop_key(const std::string& file, std::uint64_t line) { return file + ":" + std::to_string(line); }

}  // namespace

// Each expected local is matched in tiers: first exactly by name, span, register and pointer kind;
// then by name and span start; then by name alone. heads covers every symbol, so the loose tiers
// may also claim a record of another kind with the same name.
void Comparison::locals(const Expectations& e, const std::vector<WrittenSymbol>& symbols) {
    const auto written = heads(symbols);
    std::vector<bool> taken(written.size(), false);
    // Absent regn or pointer in the expectation sets no requirement; the returned predicate refers
    // to l and is used at once inside take, while l still lives.
    auto exact = [](const ExpectedLocal& l) {
        return [&l](const Written& w) {
            return w.name == l.name && w.fstart == l.fstart && w.fend == l.fend && (!l.regn || w.regn == *l.regn) &&
                   (!l.pointer || has_kind(w.symbol->head, "POINTER"));
        };
    };
    // Exact matches first, so that a near miss does not take the record of
    // another local of the same name.
    std::vector<const ExpectedLocal*> missed;
    for (const auto& local : e.scope.locals) {
        ++outcome_.locals.total;
        if (take(written, taken, exact(local)))
            ++outcome_.locals.ok;
        else
            missed.push_back(&local);
    }
    for (const ExpectedLocal* local : missed) {
        const std::string what = "local " + local->name + " of " + local->function + ": ";
        const std::string wanted = span_text(local->fstart, local->fend) + (local->regn ? " in " + *local->regn : "") +
                                   (local->pointer ? " as a pointer" : "");
        // A near record is claimed although it disagrees, so it is not reported again as an extra
        // record below.
        const Written* near = take(written, taken, [&](const Written& w) {
            return w.name == local->name && w.fstart == local->fstart;
        });
        if (!near) near = take(written, taken, [&](const Written& w) { return w.name == local->name; });
        if (!near) {
            disagree(outcome_.locals, what + "no record (the function spans " + wanted + ")");
            continue;
        }
        const bool as_pointer = has_kind(near->symbol->head, "POINTER");
        disagree(outcome_.locals, what + "written over " + span_text(near->fstart, near->fend) +
                                      (near->regn.empty() ? "" : " in " + near->regn) +
                                      (local->pointer && !as_pointer ? " not as a pointer" : "") + " where DWARF gives " +
                                      wanted);
    }
    // Once: a further record of a local within its own function's range.
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (taken[i]) continue;
        // An unclaimed record with the name and exact span of an expected local counts as one more
        // check and disagrees; the break counts it only once even when several locals share name
        // and span.
        for (const auto& local : e.scope.locals) {
            const Written& w = written[i];
            if (w.name != local.name || w.fstart != local.fstart || w.fend != local.fend) continue;
            ++outcome_.locals.total;
            disagree(outcome_.locals, "local " + local.name + " of " + local.function + ": written more than once, also " +
                                          describe(w));
            break;
        }
    }
}

// Each expected scope claims one record, a unit by name and the UNIT ident, anything else by name
// and location, and its span is then compared. Function entries follow with the same taken flags,
// so a record already claimed by a scope is not offered to them.
void Comparison::ranges(const Expectations& e, const std::vector<WrittenSymbol>& symbols) {
    const auto written = heads(symbols);
    std::vector<bool> taken(written.size(), false);
    for (const auto& scope : e.scope.scopes) {
        ++outcome_.ranges.total;
        const bool unit = scope.kind == ExpectedScope::Kind::unit;
        // The last of scope.names is the name shown in the message.
        const std::string what = (unit ? "unit " : scope.kind == ExpectedScope::Kind::static_function ? "static function "
                                                                                                       : "file static ") +
                                 scope.names.back() + ": ";
        const Written* w = take(written, taken, [&](const Written& r) {
            const bool named = std::find(scope.names.begin(), scope.names.end(), r.name) != scope.names.end();
            return named && (unit ? r.ident == "UNIT" : r.location == scope.location);
        });
        const std::string wanted = span_text(scope.fstart, scope.fend);
        if (!w)
            disagree(outcome_.ranges, what + "no record" + (unit ? "" : " at " + hex(scope.location)) +
                                          " (the unit spans " + wanted + ")");
        else if (w->fstart != scope.fstart || w->fend != scope.fend)
            disagree(outcome_.ranges, what + "written over " + span_text(w->fstart, w->fend) + " where the unit spans " + wanted);
        else
            ++outcome_.ranges.ok;
    }
    for (const auto& entry : e.scope.entries) {
        ++outcome_.ranges.total;
        if (take(written, taken, [&](const Written& r) { return r.name == entry.name && r.location == entry.entry; })) {
            ++outcome_.ranges.ok;
            continue;
        }
        // Lists every record of the name, taken or not, to show where the function was written
        // instead.
        std::string at;
        for (const auto& r : written)
            if (r.name == entry.name) at += (at.empty() ? "" : ", ") + hex(r.location);
        disagree(outcome_.ranges, "function " + entry.name + " in parts: " + (at.empty() ? "no record" : "written at " + at) +
                                      " where it is entered at " + hex(entry.entry));
    }
}

// unmatched counts written records per file, line and address, so two identical records need two
// expected stops. Exact matches are taken first for all stops; each miss then looks for a leftover
// record of its line, and whatever remains is reported as surplus.
void Comparison::stops(const Expectations& e, const std::vector<LineRecord>& written) {
    std::map<std::tuple<std::string, std::uint64_t, std::uint64_t>, int> unmatched;  // written records not yet matched
    for (const auto& record : written) ++unmatched[{record.file, record.line, record.address}];
    auto take_record = [&](const std::string& file, std::uint64_t line, std::uint64_t address) {
        auto it = unmatched.find({file, line, address});
        if (it == unmatched.end() || it->second == 0) return false;
        --it->second;
        return true;
    };
    std::vector<const ExpectedStop*> missed;
    for (const auto& stop : e.stops.stops) {
        ++outcome_.stops.total;
        if (take_record(stop.file, stop.line, stop.address))
            ++outcome_.stops.ok;
        else
            missed.push_back(&stop);
    }
    // Where a missed line was written instead, if anywhere.
    auto elsewhere = [&](const std::string& file, std::uint64_t line) -> std::optional<std::uint64_t> {
        // Takes the first leftover in key order, which is the lowest address of that file and
        // line, skipping discarded addresses. The decrement means this record is reported once, as
        // the missed stop's alternative, and not again as surplus.
        for (auto& [key, count] : unmatched) {
            if (count > 0 && std::get<0>(key) == file && std::get<1>(key) == line &&
                !within(e.stops.discarded, std::get<2>(key))) {
                --count;
                return std::get<2>(key);
            }
        }
        return std::nullopt;
    };
    // Adds a note when the address is the end of a line-table sequence and not also a row of this
    // line.
    auto end_of_sequence = [&](const std::string& file, std::uint64_t line, std::uint64_t address) {
        auto rows = e.stops.row_addresses.find({file, line});
        const bool real_row = rows != e.stops.row_addresses.end() && rows->second.count(address) != 0;
        return e.stops.sequence_ends.count(address) != 0 && !real_row ? " (the end of a sequence: no row of the line)"
                                                                       : "";
    };
    for (const ExpectedStop* stop : missed) {
        const std::string what = "line " + stop_key(stop->file, stop->line) + ": ";
        if (auto at = elsewhere(stop->file, stop->line))
            disagree(outcome_.stops, what + "written at " + hex(*at) + end_of_sequence(stop->file, stop->line, *at) +
                                         " where its group stops at " + hex(stop->address));
        else
            disagree(outcome_.stops, what + "no record where its group stops at " + hex(stop->address));
    }
    // Each remaining count is one surplus record that adds to total and disagrees; a discarded
    // address gets its own text instead of the sequence-end note.
    for (const auto& [key, count] : unmatched) {
        const auto& [file, line, address] = key;
        const bool discarded = within(e.stops.discarded, address);
        for (int i = 0; i < count; ++i) {
            ++outcome_.stops.total;
            disagree(outcome_.stops, "line " + stop_key(file, line) + " at " + hex(address) +
                                         (discarded ? std::string(": from a sequence of discarded code")
                                                    : end_of_sequence(file, line, address) +
                                                          std::string(": more records than groups of its rows")));
        }
    }
}

// Works in the other direction: every written record must be explained by some accountable entry.
// For example, two records named x and one entry x leave one record unaccounted, reported as one
// more record than the 1 entries of that name.
void Comparison::accounted(const Expectations& e, const std::vector<WrittenSymbol>& symbols) {
    const auto written = heads(symbols);
    const auto& entries = e.scope.accountable;
    std::vector<bool> claimed(entries.size(), false);
    std::vector<bool> accounted(written.size(), false);
    auto named = [](const Accountable& a, const std::string& name) {
        return std::find(a.names.begin(), a.names.end(), name) != a.names.end();
    };
    // A unit entry matches the UNIT ident, a placed entry the location, and a local the start of
    // its function span; a kind outside these cases matches nothing.
    auto exact = [&](const Accountable& a, const Written& w) {
        if (!named(a, w.name)) return false;
        switch (a.kind) {
            case Accountable::Kind::unit: return w.ident == "UNIT";
            case Accountable::Kind::placed: return w.location == a.location;
            case Accountable::Kind::local: return w.fstart == a.fstart;
        }
        return false;
    };
    // First each record by its name and place, then by its name alone: a
    // record in the wrong place is the other categories' finding; here a
    // record counts as invented when its name has more records than entries.
    for (const auto& fits : {std::function<bool(const Accountable&, const Written&)>(exact),
                             std::function<bool(const Accountable&, const Written&)>(
                                 [&](const Accountable& a, const Written& w) { return named(a, w.name); })}) {
        for (std::size_t i = 0; i < written.size(); ++i) {
            // Each entry accounts for at most one record, and a record stops at the first entry
            // that claims it; the exact pass runs before the name-only pass, so a record at its
            // right place is not taken by a name-only match.
            for (std::size_t j = 0; j < entries.size() && !accounted[i]; ++j) {
                if (claimed[j] || !fits(entries[j], written[i])) continue;
                claimed[j] = accounted[i] = true;
            }
        }
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        ++outcome_.accounted.total;
        if (accounted[i]) {
            ++outcome_.accounted.ok;
            continue;
        }
        // Counts every entry of the name, claimed or not, only to phrase the message.
        const auto entries_named = std::count_if(entries.begin(), entries.end(),
                                                 [&](const Accountable& a) { return named(a, written[i].name); });
        disagree(outcome_.accounted, "symbol " + written[i].name + " " + describe(written[i]) + ": " +
                                         (entries_named == 0 ? std::string("no entry with code or a location of that name")
                                                             : "one more record than the " + std::to_string(entries_named) +
                                                                   " entries of that name with code or a location"));
    }
}

// Walks each variable's expected member tree in order against its member records in order. next
// only moves forward, so members must be written in the tree's order, and a record skipped over is
// reported at the end as unmatched.
void Comparison::nesting(const Expectations& e, const std::vector<WrittenSymbol>& symbols) {
    for (const auto& v : e.variables) {
        const WrittenSymbol* symbol = nullptr;
        // Takes the first head with the name and address, whether or not the variables check
        // claimed it.
        for (const auto& s : symbols)
            if (!symbol && s.head.at("name") == v.name && field_number(s.head, "location") == v.address) symbol = &s;
        std::vector<std::string> path{v.name};  // the names above the current member, by nest
        // nest is the member's depth: path is cut to nest names (at least the variable's) before
        // the member is appended. With path {v, a}, a member b at nest 2 keeps {v, a} and gives
        // v.a.b; a member c at nest 1 gives v.c.
        auto path_of = [&](const NestedMember& m) {
            path.resize(static_cast<std::size_t>(std::max(m.nest, 1)));
            path.push_back(m.name.empty() ? "(unnamed)" : m.name);
            std::string text;
            for (const auto& part : path) text += (text.empty() ? "" : ".") + part;
            return text;
        };
        if (!symbol) {
            for (const auto& m : v.tree) {
                // path_of runs even for unnamed members, so their named children read
                // v.(unnamed).x; the unnamed ones themselves are not counted.
                const std::string place = path_of(m);
                if (m.name.empty()) continue;
                ++outcome_.nesting.total;
                disagree(outcome_.nesting, "member " + place + ": no record of " + v.name);
            }
            continue;
        }
        const auto& records = symbol->members;
        std::vector<bool> matched(records.size(), false);
        std::size_t next = 0;
        for (const auto& m : v.tree) {
            const std::string place = path_of(m);
            if (m.name.empty()) continue;  // not written; its members are
            ++outcome_.nesting.total;
            const std::string what = "member " + place + " (offset " + hex(m.offset) + ", nest " + std::to_string(m.nest) + "): ";
            std::size_t at = next;
            // A record matches only on name, location equal to the offset and nest equal to the
            // depth; a missing or unparsable field never matches.
            while (at < records.size() &&
                   !(records[at].at("name") == m.name && field_number(records[at], "location") == m.offset &&
                     field_number(records[at], "nest") == static_cast<std::uint64_t>(m.nest)))
                ++at;
            if (at == records.size()) {
                std::string seen;
                // On a miss, every record of the name is listed with its nest and offset to show
                // where it went; next stays where it was.
                for (const auto& r : records)
                    if (r.at("name") == m.name) seen += (seen.empty() ? "" : ", ") + ("nest " + r.at("nest") + " offset " + r.at("location"));
                disagree(outcome_.nesting, what + "not written in its place" + (seen.empty() ? "" : " (records of that name: " + seen + ")"));
                continue;
            }
            matched[at] = true;
            next = at + 1;
            const StructRecord& r = records[at];
            std::string reasons;
            // m.stops marks a structure met again beneath itself: its record must have the STRUCT
            // kind, the POINTER kind when it is reached through a pointer, and the structure's
            // length.
            if (m.stops) {
                if (!has_kind(r, "STRUCT")) reasons += " no STRUCT kind;";
                if (m.through_pointer && !has_kind(r, "POINTER")) reasons += " no POINTER kind;";
                if (field_number(r, "struct_len") != m.struct_len)
                    reasons += " struct_len " + r.at("struct_len") + " where DWARF gives " + std::to_string(m.struct_len) + ";";
            }
            if (reasons.empty())
                ++outcome_.nesting.ok;
            else
                disagree(outcome_.nesting, what + "a structure met again beneath itself, written with" + reasons);
        }
        // Records the walk never matched each count as one more check and disagree.
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (matched[i]) continue;
            ++outcome_.nesting.total;
            disagree(outcome_.nesting, "member record " + records[i].at("name") + " (offset " + records[i].at("location") +
                                           ", nest " + records[i].at("nest") + ") of " + v.name +
                                           ": no member of the type tree at that place");
        }
    }
}

}  // namespace realcc
