// Checks kestrix -g on real modules against the standard tools.
//
//   realcc_check --manifest modules.tsv (--module NAME | --report)
//                --dwarfdump PATH --readelf PATH
//                (--kestrix PATH [--plain] | --tools-only) [--forms] [--expect]
//
// For each module: every global and file-static variable has a record whose
// name and location equal nm's symbol and address, whose size equals the
// size DWARF gives and whose typen is the base type its DWARF type chain ends
// in; every function has a record with its name and entry address; every
// member of a structure reached from a variable has its name, offset and
// size; every (file, line) row of the decoded line table with a line below
// 10000 is in the line file under its file at one of that row's addresses,
// and the line file has no row the table lacks. One line per module reports
// the counts; a module fails below 100% unless each disagreement is listed
// in known_disagreements below with its reason.
//
// --tools-only checks the module itself instead: nm and DWARF agree, every
// kind of symbol and line is there, and the units have the requested DWARF
// version. --plain runs kestrix without -g. --forms lists the attribute
// forms the compiler used, --expect what the checker expects.
#include "expectations.h"
#include "tool_output.h"
#include "support/struct_records.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace realcc {

namespace {

using kestrix::testing::StructRecord;

// Disagreements that cannot go away, each with the reason. `module` is a
// prefix of the module name ("gcc-sh4-O2"), `check` a prefix of the
// disagreement text ("line functions.c:14"). None so far: add an entry only
// with the reason why kestrix cannot write what the tools read.
struct KnownDisagreement {
    std::string module;
    std::string check;
    std::string reason;
};
const std::vector<KnownDisagreement> known_disagreements = {};

struct ModuleEntry {
    std::string name;
    std::string compiler;
    std::string level;
    std::string debug_option;
    std::string nm;
    std::string file;
};

struct Options {
    std::string manifest;
    std::string module;
    std::string kestrix;
    std::string dwarfdump;
    std::string readelf;
    bool report = false;
    bool tools_only = false;
    bool plain = false;
    bool forms = false;
    bool expect = false;
};

struct Tally {
    int ok = 0;
    int total = 0;
    std::string text() const { return std::to_string(ok) + "/" + std::to_string(total); }
};

struct Outcome {
    Tally variables, functions, members, lines;
    std::vector<std::string> disagreements;  // not excused
    std::vector<std::string> excused;
    std::vector<int> unit_versions, line_versions;
    std::string failure;  // the module could not be checked at all
    bool passed() const { return failure.empty() && disagreements.empty(); }
};

std::string hex(std::uint64_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

std::optional<std::string> read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<ModuleEntry> read_manifest(const std::string& path) {
    std::vector<ModuleEntry> modules;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t')) fields.push_back(cell);
        if (fields.size() != 6) continue;
        modules.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
    }
    return modules;
}

// Byte order and machine from the ELF header.
bool read_elf_facts(const std::string& path, bool& big_endian, int& machine) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[20] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    if (header[0] != 0x7f || header[1] != 'E' || header[2] != 'L' || header[3] != 'F') return false;
    big_endian = header[5] == 2;
    machine = big_endian ? header[18] << 8 | header[19] : header[19] << 8 | header[18];
    return true;
}

// ---- kestrix's symbol file, one symbol per record of index 0 ----

struct WrittenSymbol {
    StructRecord head;
    std::vector<StructRecord> members;
    bool used = false;
};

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

std::optional<std::uint64_t> field_number(const StructRecord& r, const std::string& field) {
    if (!r.has(field)) return std::nullopt;
    try {
        return std::stoull(r.at(field), nullptr, 0);
    } catch (...) {
        return std::nullopt;
    }
}

bool has_kind(const StructRecord& r, const std::string& flag) { return r.at("kind").find(flag + " ") != std::string::npos; }

// The object's size as the record carries it: struct_len (times the
// elements of an array) for a structure or union, total_byte otherwise.
std::uint64_t written_size(const StructRecord& r) {
    if (has_kind(r, "STRUCT") && !has_kind(r, "POINTER")) {
        std::uint64_t count = 1;
        if (has_kind(r, "ARRAY")) {
            std::istringstream ele(r.at("ele"));
            int dims = 0;
            ele >> dims;
            for (int i = 0; i < dims && i < 6; ++i) {
                std::int64_t n = 0;
                ele >> n;
                count *= static_cast<std::uint64_t>(n);
            }
        }
        return field_number(r, "struct_len").value_or(0) * count;
    }
    return field_number(r, "total_byte").value_or(0);
}

// ---- comparisons ----

class Comparison {
public:
    Comparison(const ModuleEntry& module, Outcome& outcome) : module_(module), outcome_(outcome) {}

    void disagree(Tally& tally, const std::string& text) {
        for (const auto& known : known_disagreements) {
            if (module_.name.rfind(known.module, 0) == 0 && text.rfind(known.check, 0) == 0) {
                ++tally.ok;
                outcome_.excused.push_back(text + " (" + known.reason + ")");
                return;
            }
        }
        outcome_.disagreements.push_back(text);
    }

    void variables(const Expectations& e, std::vector<WrittenSymbol>& symbols) {
        for (const auto& v : e.variables) {
            ++outcome_.variables.total;
            outcome_.members.total += static_cast<int>(v.members.size());
            WrittenSymbol* found = find(symbols, v.name, v.address);
            const std::string what = "variable " + v.name;
            if (!found) {
                disagree(outcome_.variables, what + ": " + missing(symbols, v.name, v.address, "nm"));
                for (const auto& m : v.members) disagree(outcome_.members, "member " + v.name + "." + m.name + ": no record of " + v.name);
                continue;
            }
            std::string reasons;
            const std::uint64_t size = written_size(found->head);
            if (size != v.type.size) reasons += " size " + std::to_string(size) + " where DWARF gives " + std::to_string(v.type.size) + ";";
            const std::string typen = found->head.at("typen");
            if (typen != v.type.typen) reasons += " typen " + typen + " where the type chain ends in " + v.type.typen + ";";
            if (reasons.empty())
                ++outcome_.variables.ok;
            else
                disagree(outcome_.variables, what + ":" + reasons);
            members(v, *found);
        }
    }

    void functions(const Expectations& e, std::vector<WrittenSymbol>& symbols) {
        for (const auto& f : e.functions) {
            ++outcome_.functions.total;
            if (find(symbols, f.name, f.entry))
                ++outcome_.functions.ok;
            else
                disagree(outcome_.functions, "function " + f.name + ": " + missing(symbols, f.name, f.entry, "DW_AT_low_pc"));
        }
    }

    void lines(const Expectations& e, const std::vector<LineRecord>& written) {
        std::map<std::pair<std::string, std::uint64_t>, const ExpectedLine*> expected;
        for (const auto& line : e.lines) expected[{line.file, line.line}] = &line;
        std::map<std::pair<std::string, std::uint64_t>, std::vector<std::uint64_t>> found;
        for (const auto& record : written) found[{record.file, record.line}].push_back(record.address);

        for (const auto& line : e.lines) {
            ++outcome_.lines.total;
            const std::string what = "line " + line.file + ":" + std::to_string(line.line);
            auto it = found.find({line.file, line.line});
            if (it == found.end()) {
                disagree(outcome_.lines, what + ": not in the line file (decoded at " + addresses(line.addresses) + ")");
                continue;
            }
            bool at_row_address = false;
            for (auto address : it->second) at_row_address |= line.addresses.count(address) != 0;
            if (at_row_address) {
                ++outcome_.lines.ok;
            } else {
                disagree(outcome_.lines, what + ": written at " + addresses({it->second.begin(), it->second.end()}) +
                                             ", decoded at " + addresses(line.addresses));
            }
        }
        for (const auto& record : written) {
            auto it = expected.find({record.file, record.line});
            if (it != expected.end() && it->second->addresses.count(record.address)) continue;
            ++outcome_.lines.total;
            disagree(outcome_.lines, "line " + record.file + ":" + std::to_string(record.line) + " at " + hex(record.address) +
                                         ": in the line file, not in the decoded table");
        }
    }

private:
    void members(const ExpectedVariable& v, WrittenSymbol& symbol) {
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
            const int chosen = by_place >= 0 ? by_place : by_name;
            used[chosen] = true;
            const auto& r = symbol.members[chosen];
            std::string reasons;
            if (by_place < 0) reasons += " offset " + r.at("location") + " where DWARF gives " + hex(m.offset) + ";";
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

    static WrittenSymbol* find(std::vector<WrittenSymbol>& symbols, const std::string& name, std::uint64_t location) {
        for (auto& s : symbols) {
            if (!s.used && s.head.at("name") == name && field_number(s.head, "location") == location) {
                s.used = true;
                return &s;
            }
        }
        return nullptr;
    }

    static std::string missing(const std::vector<WrittenSymbol>& symbols, const std::string& name, std::uint64_t location,
                               const std::string& source) {
        std::string at;
        for (const auto& s : symbols) {
            if (s.head.at("name") == name) at += (at.empty() ? "" : ", ") + s.head.at("location");
        }
        if (at.empty()) return "no record (" + source + ": " + hex(location) + ")";
        return "record at " + at + " where " + source + " gives " + hex(location);
    }

    static std::string addresses(const std::set<std::uint64_t>& set) {
        std::string text;
        for (auto a : set) text += (text.empty() ? "" : " ") + hex(a);
        return text;
    }

    const ModuleEntry& module_;
    Outcome& outcome_;
};

std::string versions_text(const std::vector<int>& versions) {
    std::set<int> distinct(versions.begin(), versions.end());
    std::string text;
    for (int v : distinct) text += (text.empty() ? "" : ",") + std::to_string(v);
    return text.empty() ? "-" : text;
}

void print_forms(const DwarfDump& dump) {
    std::map<std::string, int> forms;
    for (const auto& die : dump.dies)
        for (const auto& [name, attribute] : die.attributes) ++forms[name + " " + attribute.form];
    for (const auto& [pair, count] : forms) std::cout << "    " << pair << " x" << count << "\n";
}

void print_expectations(const Expectations& e) {
    for (const auto& v : e.variables) {
        std::cout << "    variable " << v.name << " " << hex(v.address) << " size " << v.type.size << " typen " << v.type.typen
                  << "\n";
        for (const auto& m : v.members) {
            std::cout << "      member " << m.name << " " << hex(m.offset);
            if (m.bit_field)
                std::cout << " bit_off " << m.bit_off << " bit_size " << m.bit_size << "\n";
            else
                std::cout << " size " << m.type.size << "\n";
        }
    }
    for (const auto& f : e.functions) std::cout << "    function " << f.name << " " << hex(f.entry) << "\n";
    for (const auto& l : e.lines) {
        std::cout << "    line " << l.file << ":" << l.line;
        for (auto a : l.addresses) std::cout << " " << hex(a);
        std::cout << "\n";
    }
}

Outcome check_module(const ModuleEntry& module, const Options& options) {
    Outcome outcome;
    bool big_endian = true;
    int machine = 0;
    if (!read_elf_facts(module.file, big_endian, machine)) {
        outcome.failure = "not an ELF file: " + module.file;
        return outcome;
    }
    const std::string file = shell_quote(std::filesystem::absolute(module.file).string());
    const auto nm_text = run_command(shell_quote(module.nm) + " " + file + " 2>/dev/null");
    const auto dump_text = run_command(shell_quote(options.dwarfdump) + " --debug-info --show-form " + file + " 2>/dev/null");
    const auto decoded_text = run_command(shell_quote(options.readelf) + " --debug-dump=decodedline -W " + file + " 2>/dev/null");
    const auto raw_text = run_command(shell_quote(options.readelf) + " --debug-dump=rawline -W " + file + " 2>/dev/null");
    if (!nm_text || !dump_text || !decoded_text || !raw_text) {
        outcome.failure = "nm, llvm-dwarfdump or readelf failed on " + module.file;
        return outcome;
    }
    const DwarfDump dump = parse_dwarfdump(*dump_text);
    Expectations e = derive_expectations(dump, parse_nm(*nm_text), parse_decoded_lines(*decoded_text), machine, big_endian);
    outcome.unit_versions = e.unit_versions;
    outcome.line_versions = parse_line_versions(*raw_text);
    if (options.forms) print_forms(dump);
    if (options.expect) print_expectations(e);

    if (options.tools_only) {
        for (const auto& d : e.tool_disagreements) outcome.disagreements.push_back("tools: " + d);
        std::size_t members = 0;
        for (const auto& v : e.variables) members += v.members.size();
        if (e.variables.empty() || e.functions.empty() || members == 0 || e.lines.empty())
            outcome.disagreements.push_back("tools: the module lacks variables, functions, members or lines");
        if (module.debug_option.rfind("-gdwarf-", 0) == 0) {
            const int wanted = std::stoi(module.debug_option.substr(8));
            for (int v : e.unit_versions)
                if (v != wanted) outcome.disagreements.push_back("tools: a unit of version " + std::to_string(v));
        }
        outcome.variables = {static_cast<int>(e.variables.size()), static_cast<int>(e.variables.size())};
        outcome.functions = {static_cast<int>(e.functions.size()), static_cast<int>(e.functions.size())};
        outcome.members = {static_cast<int>(members), static_cast<int>(members)};
        outcome.lines = {static_cast<int>(e.lines.size()), static_cast<int>(e.lines.size())};
        return outcome;
    }

    // kestrix runs in a directory of its own, which it writes out.SYM and
    // out.LIN into.
    std::string pattern = (std::filesystem::temp_directory_path() / "realcc-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        outcome.failure = "no scratch directory";
        return outcome;
    }
    const std::string dir = pattern;
    const std::string kestrix = std::filesystem::absolute(options.kestrix).string();
    const std::string command = "cd " + shell_quote(dir) + " && " + shell_quote(kestrix) +
                                (options.plain ? "" : " -g") + " " + file + " -o out >console.txt 2>&1";
    const int status = std::system(command.c_str());
    const auto symbols_text = read_whole(dir + "/out.SYM");
    const auto lines_text = read_whole(dir + "/out.LIN");
    const auto console = read_whole(dir + "/console.txt");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    // A crash or a sanitizer's report shows in the status and on the console.
    if (status != 0) {
        outcome.disagreements.push_back("kestrix exit status " + std::to_string(WEXITSTATUS(status)) +
                                        ", console:\n" + console.value_or("").substr(0, 2000));
    }
    if (!symbols_text || !lines_text) {
        outcome.failure = "kestrix wrote no symbol file or line file";
        return outcome;
    }

    Comparison compare(module, outcome);
    auto symbols = group_symbols(kestrix::testing::parse_struct_records(*symbols_text));
    compare.variables(e, symbols);
    compare.functions(e, symbols);
    compare.lines(e, parse_line_file(*lines_text));
    return outcome;
}

std::string report_line(const ModuleEntry& module, const Outcome& outcome) {
    char text[512];
    std::snprintf(text, sizeof text, "%-12s %-3s %-9s units v%-3s lines v%-3s vars %-7s functions %-5s members %-7s lines %-9s %s",
                  module.compiler.c_str(), module.level.c_str(), module.debug_option.c_str(),
                  versions_text(outcome.unit_versions).c_str(), versions_text(outcome.line_versions).c_str(),
                  outcome.variables.text().c_str(), outcome.functions.text().c_str(), outcome.members.text().c_str(),
                  outcome.lines.text().c_str(), outcome.passed() ? "ok" : "FAIL");
    return text;
}

int usage() {
    std::cerr << "usage: realcc_check --manifest FILE (--module NAME | --report) --dwarfdump PATH --readelf PATH\n"
                 "                    (--kestrix PATH [--plain] | --tools-only) [--forms] [--expect]\n";
    return 2;
}

}  // namespace

int run(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--manifest") ok = value(options.manifest);
        else if (arg == "--module") ok = value(options.module);
        else if (arg == "--kestrix") ok = value(options.kestrix);
        else if (arg == "--dwarfdump") ok = value(options.dwarfdump);
        else if (arg == "--readelf") ok = value(options.readelf);
        else if (arg == "--report") options.report = true;
        else if (arg == "--tools-only") options.tools_only = true;
        else if (arg == "--plain") options.plain = true;
        else if (arg == "--forms") options.forms = true;
        else if (arg == "--expect") options.expect = true;
        else ok = false;
        if (!ok) return usage();
    }
    if (options.manifest.empty() || options.dwarfdump.empty() || options.readelf.empty() ||
        (options.kestrix.empty() && !options.tools_only) || (options.module.empty() && !options.report))
        return usage();

    const auto modules = read_manifest(options.manifest);
    int failed = 0, checked = 0;
    for (const auto& module : modules) {
        if (!options.report && module.name != options.module) continue;
        ++checked;
        if (options.forms) std::cout << module.name << ":\n";
        const Outcome outcome = check_module(module, options);
        std::cout << report_line(module, outcome) << "\n";
        if (!outcome.passed()) ++failed;
        if (!options.report) {
            if (!outcome.failure.empty()) std::cout << "  cannot check: " << outcome.failure << "\n";
            for (const auto& d : outcome.disagreements) std::cout << "  " << d << "\n";
            for (const auto& d : outcome.excused) std::cout << "  excused: " << d << "\n";
        }
    }
    if (checked == 0) {
        std::cerr << "no module " << options.module << " in " << options.manifest << "\n";
        return 2;
    }
    if (options.report) std::cout << (checked - failed) << " of " << checked << " modules agree\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace realcc

int main(int argc, char** argv) { return realcc::run(argc, argv); }
