// Checks kestrix -g on real modules against the standard tools.
//
//   realcc_check --manifest modules.tsv (--module NAME | --report)
//                --dwarfdump PATH --readelf PATH
//                (--kestrix PATH [--plain] [--debugger-checks] | --tools-only)
//                [--forms] [--expect]
//
// For each module, in the categories that the tools list symbols by:
// every global and file-static variable (in C++ every object at namespace
// scope, static data members included) has a record whose name and
// location equal nm's symbol and address, whose size equals the size DWARF
// gives (nm's where DWARF leaves it open) and whose typen is the base type
// its DWARF type chain ends in; every function has a record with its name
// and entry address; every member of a structure reached from a variable
// has its name, offset and size, a base class being a member named after
// it. C++ names are qualified as cxx_dwarf.h tells.
//
// And in the categories of what a debugger relies on (scope_expectations.h,
// line_stops.h, member_tree.h): every (file, line) row of the decoded line
// table (with --plain one of a line below 10000) but those of discarded
// code is in the line file at one of that line's row addresses, and the
// line file has no record the table lacks, nor one of discarded code (lines);
// each line is written once per group of rows at the address a debugger
// stops at (stops); each local and parameter in its function's range, in
// its register, a pointer or reference (C++'s this) as a pointer (locals);
// units, functions local to them and file statics
// with the unit's range, functions in parts at their entry (ranges); every
// symbol written stands for an entry with code or a location (accounted);
// every member under the entry it belongs to, at its nest (nesting).
//
// One line per module reports the counts. A module fails below 100% in the
// first categories, and with --debugger-checks in the others too; --report
// shows every category of every module and fails below 100% in any. A
// disagreement listed in known_disagreements (comparison.cpp) with its
// reason is excused.
//
// --tools-only checks the module itself instead: nm and DWARF agree (on
// names, addresses and sizes), every kind of symbol and line is there (in
// a C++ module also qualified names, base classes, an object of a class its
// unit only declares, and type units where they were asked for), readelf
// and llvm-dwarfdump decode the same line rows, and the units have the
// requested DWARF version. --plain runs kestrix without -g. --forms lists
// the attribute forms the compiler used, --expect what the checker expects.
#include "comparison.h"
#include "expectations.h"
#include "tool_output.h"
#include "support/struct_records.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace realcc {

namespace {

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
    bool debugger_checks = false;
};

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

// [sh_addr, sh_addr + sh_size) of every section of a 32-bit ELF file that
// is allocated and holds instructions (SHF_ALLOC | SHF_EXECINSTR), from its
// section headers.
std::vector<AddressRange> read_code_sections(const std::string& path, bool big_endian) {
    constexpr std::uint64_t shf_alloc = 0x2, shf_execinstr = 0x4;
    std::vector<AddressRange> code;
    const auto bytes = read_whole(path);
    if (!bytes) return code;
    auto number = [&](std::uint64_t at, int size) -> std::optional<std::uint64_t> {
        if (at + size > bytes->size()) return std::nullopt;
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | static_cast<unsigned char>((*bytes)[at + (big_endian ? i : size - 1 - i)]);
        return value;
    };
    const auto shoff = number(32, 4), shentsize = number(46, 2), shnum = number(48, 2);
    if (!shoff || !shentsize || !shnum) return code;
    for (std::uint64_t i = 0; i < *shnum; ++i) {
        const std::uint64_t header = *shoff + i * *shentsize;
        const auto flags = number(header + 8, 4), addr = number(header + 12, 4), size = number(header + 20, 4);
        if (!flags || !addr || !size) break;
        if ((*flags & (shf_alloc | shf_execinstr)) == (shf_alloc | shf_execinstr) && *size != 0)
            code.push_back({*addr, *addr + *size});
    }
    return code;
}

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
    for (const auto& l : e.scope.locals) {
        std::cout << "    local " << l.name << " of " << l.function << " " << hex(l.fstart) << ".." << hex(l.fend)
                  << (l.regn ? " " + *l.regn : "") << (l.pointer ? " pointer" : "") << "\n";
    }
    for (const auto& s : e.scope.scopes)
        std::cout << "    range of " << s.names.back() << " at " << hex(s.location) << ": " << hex(s.fstart) << ".."
                  << hex(s.fend) << "\n";
    for (const auto& f : e.scope.entries) std::cout << "    function in parts " << f.name << " entered at " << hex(f.entry) << "\n";
    for (const auto& a : e.scope.accountable)
        std::cout << "    may write " << a.names.back() << " at " << hex(a.location) << " fstart " << hex(a.fstart) << "\n";
    for (const auto& s : e.stops.stops) std::cout << "    stop " << s.file << ":" << s.line << " " << hex(s.address) << "\n";
    for (const auto& v : e.variables) {
        for (const auto& m : v.tree) {
            std::cout << "    nest " << v.name << " " << std::string(static_cast<std::size_t>(m.nest) * 2, ' ')
                      << (m.name.empty() ? "(unnamed)" : m.name) << " " << hex(m.offset);
            if (m.stops) std::cout << (m.through_pointer ? " POINTER" : "") << " STRUCT " << m.struct_len << ", no members";
            std::cout << "\n";
        }
    }
}

// Readelf and llvm-dwarfdump decode the same rows: each (file, line,
// address) and each end of a sequence.
std::vector<std::string> compare_line_decoders(const std::vector<DecodedRow>& readelf,
                                               const std::vector<LineTable>& llvm) {
    std::multiset<std::tuple<std::string, std::uint64_t, std::uint64_t>> by_readelf, by_llvm;
    for (const auto& row : readelf) by_readelf.insert({row.end_sequence ? "" : row.file, row.end_sequence ? 0 : row.line, row.address});
    for (const auto& table : llvm) {
        for (const auto& row : table.rows) {
            if (row.end_sequence)
                by_llvm.insert({"", 0, row.address});
            else
                by_llvm.insert({table.file_name(row.file), row.line, row.address});
        }
    }
    std::vector<std::string> differences;
    if (by_readelf == by_llvm) return differences;
    std::size_t shown = 0;
    for (const auto& row : by_readelf) {
        if (by_llvm.count(row) == by_readelf.count(row) || shown++ >= 5) continue;
        differences.push_back("tools: readelf decodes " + std::get<0>(row) + ":" + std::to_string(std::get<1>(row)) + " at " +
                              hex(std::get<2>(row)) + " " + std::to_string(by_readelf.count(row)) +
                              " times, llvm-dwarfdump " + std::to_string(by_llvm.count(row)));
    }
    if (differences.empty()) differences.push_back("tools: readelf and llvm-dwarfdump decode different line rows");
    return differences;
}

bool is_cxx(const DwarfDump& dump) {
    for (const auto& die : dump.dies) {
        if (die.tag == "DW_TAG_compile_unit" && die.attribute("DW_AT_language") &&
            die.attribute("DW_AT_language")->value.find("C_plus_plus") != std::string::npos)
            return true;
    }
    return false;
}

// What a C++ module is built to show, missing from it.
std::vector<std::string> missing_cxx_kinds(const ModuleEntry& module, const Expectations& e, const DwarfDump& dump) {
    bool qualified = false, base = false, declared = false, type_units = false;
    for (const auto& v : e.variables) {
        qualified |= v.name.find("::") != std::string::npos;
        declared |= v.declared_type;
        for (const auto& m : v.members) base |= dump.at(m.die) && dump.at(m.die)->tag == "DW_TAG_inheritance";
    }
    for (const auto& f : e.functions) qualified |= f.name.find("::") != std::string::npos;
    for (const auto& unit : dump.units) type_units |= unit.signature.has_value();
    std::vector<std::string> missing;
    if (!qualified) missing.push_back("tools: no qualified name");
    if (!base) missing.push_back("tools: no base class among the members");
    if (!declared) missing.push_back("tools: no object of a class that its unit only declares");
    if (module.debug_option.find("-fdebug-types-section") != std::string::npos && !type_units)
        missing.push_back("tools: no type unit");
    return missing;
}

void check_tools(const ModuleEntry& module, const Expectations& e, const ToolViews& tools, Outcome& outcome) {
    for (const auto& d : e.tool_disagreements) outcome.failures.push_back("tools: " + d);
    for (auto& d : compare_line_decoders(tools.decoded_rows, tools.line_tables)) outcome.failures.push_back(d);
    std::size_t members = 0;
    for (const auto& v : e.variables) members += v.members.size();
    if (e.variables.empty() || e.functions.empty() || members == 0 || e.lines.empty())
        outcome.failures.push_back("tools: the module lacks variables, functions, members or lines");
    if (is_cxx(tools.dump)) {
        for (auto& d : missing_cxx_kinds(module, e, tools.dump)) outcome.failures.push_back(d);
    }
    if (module.debug_option.rfind("-gdwarf-", 0) == 0) {
        const int wanted = std::stoi(module.debug_option.substr(8));
        for (int v : e.unit_versions)
            if (v != wanted) outcome.failures.push_back("tools: a unit of version " + std::to_string(v));
    }
    auto counted = [](std::size_t n) { return Tally{static_cast<int>(n), static_cast<int>(n), {}}; };
    outcome.variables = counted(e.variables.size());
    outcome.functions = counted(e.functions.size());
    outcome.members = counted(members);
    outcome.lines = counted(e.lines.size());
    outcome.locals = counted(e.scope.locals.size());
    outcome.ranges = counted(e.scope.scopes.size() + e.scope.entries.size());
    outcome.stops = counted(e.stops.stops.size());
    outcome.accounted = counted(e.scope.accountable.size());
    std::size_t nested = 0;
    for (const auto& v : e.variables)
        nested += static_cast<std::size_t>(std::count_if(v.tree.begin(), v.tree.end(), [](const NestedMember& m) { return !m.name.empty(); }));
    outcome.nesting = counted(nested);
}

// What the tools read from the module; nothing when one of them failed.
std::optional<ToolViews> read_tools(const ModuleEntry& module, const Options& options, std::vector<int>& line_versions) {
    const std::string file = shell_quote(std::filesystem::absolute(module.file).string());
    const std::string dwarfdump = shell_quote(options.dwarfdump);
    const std::string readelf = shell_quote(options.readelf);
    const auto nm_text = run_command(shell_quote(module.nm) + " -C -S " + file + " 2>/dev/null");
    // .debug_info, .debug_types, then .debug_addr, in one run.
    const auto dump_text =
        run_command(dwarfdump + " --debug-info --debug-types --debug-addr --show-form " + file + " 2>/dev/null");
    const auto line_text = run_command(dwarfdump + " --debug-line -v " + file + " 2>/dev/null");
    const auto decoded_text = run_command(readelf + " --debug-dump=decodedline -W " + file + " 2>/dev/null");
    const auto raw_text = run_command(readelf + " --debug-dump=rawline -W " + file + " 2>/dev/null");
    if (!nm_text || !dump_text || !line_text || !decoded_text || !raw_text) return std::nullopt;
    const std::size_t addresses_at = std::min(dump_text->find("\n.debug_addr contents:"), dump_text->size());
    ToolViews tools;
    tools.dump = parse_dwarfdump(dump_text->substr(0, addresses_at));
    parse_address_tables(dump_text->substr(addresses_at), tools.dump);
    tools.nm = parse_nm(*nm_text);
    tools.decoded_rows = parse_decoded_lines(*decoded_text);
    tools.line_tables = parse_line_tables(*line_text);
    line_versions = parse_line_versions(*raw_text);
    return tools;
}

// What kestrix wrote for the module.
struct KestrixRun {
    std::optional<std::string> symbols, lines;
};

KestrixRun run_kestrix(const ModuleEntry& module, const Options& options, Outcome& outcome) {
    // kestrix runs in a directory of its own, which it writes out.SYM and
    // out.LIN into.
    std::string pattern = (std::filesystem::temp_directory_path() / "realcc-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        outcome.failures.push_back("no scratch directory");
        return {};
    }
    const std::string dir = pattern;
    const std::string file = shell_quote(std::filesystem::absolute(module.file).string());
    const std::string kestrix = std::filesystem::absolute(options.kestrix).string();
    const std::string command = "cd " + shell_quote(dir) + " && " + shell_quote(kestrix) +
                                (options.plain ? "" : " -g") + " " + file + " -o out >console.txt 2>&1";
    const int status = std::system(command.c_str());
    KestrixRun run{read_whole(dir + "/out.SYM"), read_whole(dir + "/out.LIN")};
    const auto console = read_whole(dir + "/console.txt");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    // A crash or a sanitizer's report shows in the status and on the console.
    if (status != 0) {
        outcome.failures.push_back("kestrix exit status " + std::to_string(WEXITSTATUS(status)) + ", console:\n" +
                                   console.value_or("").substr(0, 2000));
    }
    if (!run.symbols || !run.lines) outcome.failures.push_back("kestrix wrote no symbol file or line file");
    return run;
}

Outcome check_module(const ModuleEntry& module, const Options& options) {
    Outcome outcome;
    bool big_endian = true;
    int machine = 0;
    if (!read_elf_facts(module.file, big_endian, machine)) {
        outcome.failures.push_back("not an ELF file: " + module.file);
        return outcome;
    }
    auto tools = read_tools(module, options, outcome.line_versions);
    if (!tools) {
        outcome.failures.push_back("nm, llvm-dwarfdump or readelf failed on " + module.file);
        return outcome;
    }
    tools->code_sections = read_code_sections(module.file, big_endian);
    const Expectations e =
        derive_expectations(*tools, machine, big_endian, options.plain ? plain_line_limit : every_line);
    outcome.unit_versions = e.unit_versions;
    if (options.forms) print_forms(tools->dump);
    if (options.expect) print_expectations(e);
    if (options.tools_only) {
        check_tools(module, e, *tools, outcome);
        return outcome;
    }

    const KestrixRun run = run_kestrix(module, options, outcome);
    if (!run.symbols || !run.lines) return outcome;
    Comparison compare(module.name, outcome);
    auto symbols = group_symbols(kestrix::testing::parse_struct_records(*run.symbols));
    const auto line_records = parse_line_file(*run.lines);
    compare.variables(e, symbols);
    compare.functions(e, symbols);
    compare.lines(e, line_records);
    compare.locals(e, symbols);
    compare.ranges(e, symbols);
    compare.stops(e, line_records);
    compare.accounted(e, symbols);
    compare.nesting(e, symbols);
    return outcome;
}

// "-gdwarf-4 -fdebug-types-section" shown as "-gdwarf-4 types".
std::string option_text(const std::string& debug_option) {
    const std::string types = " -fdebug-types-section";
    std::string text = debug_option;
    const std::size_t at = text.find(types);
    if (at != std::string::npos) text.replace(at, types.size(), " types");
    return text;
}

std::string report_line(const ModuleEntry& module, const Outcome& outcome, bool with_debugger_categories) {
    char text[160];
    std::snprintf(text, sizeof text, "%-15s %-6s %-15s units v%-3s lines v%-3s", module.compiler.c_str(),
                  module.level.c_str(), option_text(module.debug_option).c_str(),
                  versions_text(outcome.unit_versions).c_str(), versions_text(outcome.line_versions).c_str());
    std::string line = text;
    auto add = [&](const std::string& name, const Tally& tally) {
        std::snprintf(text, sizeof text, " %s %-9s", name.c_str(), tally.text().c_str());
        line += text;
    };
    for (const auto& [name, tally] : outcome.base_categories()) add(name, *tally);
    for (const auto& [name, tally] : outcome.debugger_categories()) add(name, *tally);
    return line + (outcome.passed(with_debugger_categories) ? " ok" : " FAIL");
}

void print_disagreements(const Outcome& outcome) {
    for (const auto& f : outcome.failures) std::cout << "  " << f << "\n";
    auto show = [](const std::string& name, const Tally& tally) {
        for (const auto& d : tally.disagreements) std::cout << "  [" << name << "] " << d << "\n";
    };
    for (const auto& [name, tally] : outcome.base_categories()) show(name, *tally);
    for (const auto& [name, tally] : outcome.debugger_categories()) show(name, *tally);
    for (const auto& d : outcome.excused) std::cout << "  excused: " << d << "\n";
}

// The agreement of every category summed over the modules of each compiler
// and level.
class Summary {
public:
    void add(const ModuleEntry& module, const Outcome& outcome) {
        auto& row = rows_[{module.compiler, module.level}];
        std::size_t i = 0;
        for (const auto& list : {outcome.base_categories(), outcome.debugger_categories()}) {
            for (const auto& [name, tally] : list) {
                if (row.size() <= i) row.push_back({name, 0, 0});
                row[i].ok += tally->ok;
                row[i].total += tally->total;
                ++i;
            }
        }
    }

    void print() const {
        std::cout << "\nAgreement by compiler and level:\n";
        for (const auto& [key, row] : rows_) {
            char text[64];
            std::snprintf(text, sizeof text, "%-15s %-6s", key.first.c_str(), key.second.c_str());
            std::cout << text;
            for (const auto& cell : row) {
                const double percent = cell.total == 0 ? 100.0 : 100.0 * cell.ok / cell.total;
                std::snprintf(text, sizeof text, " %s %5.1f%%", cell.name.c_str(), percent);
                std::cout << text;
            }
            std::cout << "\n";
        }
    }

private:
    struct Cell {
        std::string name;
        long ok = 0, total = 0;
    };
    std::map<std::pair<std::string, std::string>, std::vector<Cell>> rows_;
};

int usage() {
    std::cerr << "usage: realcc_check --manifest FILE (--module NAME | --report) --dwarfdump PATH --readelf PATH\n"
                 "                    (--kestrix PATH [--plain] [--debugger-checks] | --tools-only)\n"
                 "                    [--forms] [--expect]\n";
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
        else if (arg == "--debugger-checks") options.debugger_checks = true;
        else ok = false;
        if (!ok) return usage();
    }
    if (options.manifest.empty() || options.dwarfdump.empty() || options.readelf.empty() ||
        (options.kestrix.empty() && !options.tools_only) || (options.module.empty() && !options.report))
        return usage();

    const auto modules = read_manifest(options.manifest);
    // The report shows, and fails on, every category.
    const bool with_debugger_categories = options.debugger_checks || options.report;
    int failed = 0, checked = 0;
    Summary summary;
    for (const auto& module : modules) {
        if (!options.report && module.name != options.module) continue;
        ++checked;
        if (options.forms) std::cout << module.name << ":\n";
        const Outcome outcome = check_module(module, options);
        std::cout << report_line(module, outcome, with_debugger_categories) << "\n";
        if (!outcome.passed(with_debugger_categories)) ++failed;
        if (!options.report) print_disagreements(outcome);
        summary.add(module, outcome);
    }
    if (checked == 0) {
        std::cerr << "no module " << options.module << " in " << options.manifest << "\n";
        return 2;
    }
    if (options.report) {
        summary.print();
        std::cout << (checked - failed) << " of " << checked << " modules agree\n";
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace realcc

int main(int argc, char** argv) { return realcc::run(argc, argv); }
