/*
 * Runs external tools and turns their text output into structures: symbol tables from nm, a flat
 * tree of debug entries from llvm-dwarfdump, address tables, decoded and raw line tables, and
 * records from a line file. parse_dwarfdump keeps the entries in dump order with a depth, a parent
 * index and an offset index, and it resolves references only after every unit header has been
 * read, so that signatures can reach type units. The Die accessors then read each attribute's text
 * as a string, a number, a reference or ranges. nm_name reduces demangled symbol names to the bare
 * qualified name.
 */
#include "tool_output.h"

#include "cxx_dwarf.h"

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace realcc {

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    std::string word;
    while (in >> word) result.push_back(word);
    return result;
}

// Base 0 reads "0x" as hex and a leading "0" as octal, so "08" gives 0. Trailing text after the
// digits is allowed: "0x4)" gives 4.
std::optional<std::uint64_t> parse_unsigned(const std::string& word) {
    if (word.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        const std::uint64_t value = std::stoull(word, &used, 0);
        if (used == 0) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

std::string trim_left(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

// Returns nullopt when the pipe cannot open, when pclose fails, when the process did not exit
// normally, or when it exits non-zero. Output already read is then discarded, and only the
// command's standard output is captured.
std::optional<std::string> run_command(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int status = pclose(pipe);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

// The prefix is written as literal text, so only the digits are uppercase: 255 gives "0xFF".
std::string hex(std::uint64_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

// Splits at either slash kind: "src\\a.c" gives "a.c". A path ending in a slash gives "".
std::string base_name(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

NmSymbols parse_nm(const std::string& text) {
    // "00010000 00000054 T name" (with -S, for a symbol with a size) or
    // "00010000 T name"; a demangled name may hold spaces
    // ("ring<int, 8u>::push(int const&)"). Undefined symbols have no
    // address, ld.lld's local labels no name.
    NmSymbols symbols;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string address_text, second, type;
        if (!(in >> address_text >> second)) continue;
        // nm prints addresses without a prefix, so "0x" is added to force hex. An undefined
        // symbol's first word is its type letter, and "0xU" fails to parse, which drops the line.
        const auto address = parse_unsigned("0x" + address_text);
        if (!address) continue;
        NmSymbol symbol{*address, std::nullopt};
        // A single-character second word is the type letter, so there is no size column. Any
        // longer word must be a hex size followed by the type letter.
        if (second.size() == 1) {
            type = second;
        } else {
            symbol.size = parse_unsigned("0x" + second);
            if (!symbol.size || !(in >> type) || type.size() != 1) continue;
        }
        std::string name;
        std::getline(in, name);
        name = trim_left(name);
        // The type letter is checked but not kept. Lines with no name after it are dropped.
        if (!name.empty()) symbols.emplace(nm_name(name), symbol);
    }
    return symbols;
}

namespace {

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Where the bracketed group that closes at `close` opens, counting the
// brackets of `open`/`shut` between; npos when they do not pair.
std::size_t opening_bracket(const std::string& text, std::size_t close, char open, char shut) {
    // Walks backwards from `close`, counting each `shut` up and each `open` down. For "f(a(b))"
    // with close 6, the depth goes 1, 2, 1, 0 and the result is 1.
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (text[i] == shut) ++depth;
        if (text[i] == open && --depth == 0) return i;
    }
    return std::string::npos;
}

// The last space outside every bracket, or npos.
std::size_t last_outer_space(const std::string& text) {
    // A single depth counts all three bracket kinds together, so "(", "<" and "[" are not told
    // apart. In "void f<int, 8u>" the space inside the brackets is skipped and 4 is returned.
    int depth = 0;
    std::size_t found = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '<' || c == '[') ++depth;
        if (c == ')' || c == '>' || c == ']') --depth;
        if (c == ' ' && depth == 0) found = i;
    }
    return found;
}

}  // namespace

// Worked example: "int max<int>(int, int) const" loses " const", then its parameter list, giving
// "int max<int>". Because that ends in '>', everything up to the last outer space goes, leaving
// "max<int>".
std::string nm_name(const std::string& demangled) {
    std::string name = demangled;
    while (ends_with(name, "]") && name.rfind(" [clone ") != std::string::npos) name.erase(name.rfind(" [clone "));
    // A member function's qualifiers after its parameter list.
    for (bool stripped = true; stripped;) {
        stripped = false;
        // A qualifier is removed only when it directly follows ')': "S::get() const" becomes
        // "S::get()".
        for (const std::string qualifier : {" const", " volatile", " &&", " &"}) {
            if (ends_with(name, ")" + qualifier)) {
                name.erase(name.size() - qualifier.size());
                stripped = true;
            }
        }
    }
    // An object's name never ends in a parameter list.
    if (!ends_with(name, ")")) return demangled;
    const std::size_t open = opening_bracket(name, name.size() - 1, '(', ')');
    // With no matching '(' or one at the very start, there is no name before the list, so the
    // demangled text is kept whole.
    if (open == std::string::npos || open == 0) return demangled;
    name.erase(open);
    // Only a function template's instance has its return type in front.
    if (ends_with(name, ">")) {
        const std::size_t space = last_outer_space(name);
        if (space != std::string::npos) name.erase(0, space + 1);
    }
    return name;
}

// Keeps the outermost '<' and '>' and drops everything between them: "map<int, vector<int>>::at"
// gives "map<>::at". A '>' seen at depth 0 stays ("operator>"). A '<' left unclosed returns the
// name unchanged ("operator<").
std::string without_template_arguments(const std::string& name) {
    std::string result;
    int depth = 0;
    for (const char c : name) {
        if (c == '<') {
            if (depth++ == 0) result += c;
        } else if (c == '>' && depth > 0) {
            if (--depth == 0) result += c;
        } else if (depth == 0) {
            result += c;
        }
    }
    return depth == 0 ? result : name;
}

// The pointer points into `attributes` and stays valid only while that map is not changed.
const DumpAttribute* Die::attribute(const std::string& name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
}

// Takes the text between the first and last double quote, so "\"a.c\"" gives a.c. A value without
// two quotes gives nullopt.
std::optional<std::string> Die::text(const std::string& name) const {
    const DumpAttribute* a = attribute(name);
    if (!a) return std::nullopt;
    const std::size_t open = a->value.find('"');
    const std::size_t close = a->value.rfind('"');
    if (open == std::string::npos || close <= open) return std::nullopt;
    return a->value.substr(open + 1, close - open - 1);
}

// Words are split on spaces and keep their brackets. In "(DW_OP_plus_uconst 0x4)" the first word
// fails, and "0x4)" parses to 4 because trailing text is allowed.
std::optional<std::uint64_t> Die::number(const std::string& name) const {
    const DumpAttribute* a = attribute(name);
    if (!a) return std::nullopt;
    const auto w = words(a->value);
    if (w.empty()) return std::nullopt;
    // "(0x04)", "(DW_OP_plus_uconst 0x4)", "(true)": the first number.
    for (const auto& word : w) {
        if (auto value = parse_unsigned(word)) return value;
        if (word == "true") return 1;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> Die::reference(const std::string& name) const {
    const DumpAttribute* a = attribute(name);
    if (!a) return std::nullopt;
    // A DW_FORM_ref* form answers only with its resolved target. That is nullopt when resolution
    // found nothing, for example an unknown signature. Other forms fall back to the first word as
    // a number.
    if (a->target || a->form.rfind("DW_FORM_ref", 0) == 0) return a->target;
    const auto w = words(a->value);
    if (w.empty()) return std::nullopt;
    return parse_unsigned(w[0]);
}

// Each '[' starts a "begin, end)" pair. A pair whose numbers fail is skipped, but a missing ',' or
// ')', or a ')' before the ',', ends the scan. The example yields [0x1012a, 0x1013c) and [1, 1).
std::vector<AddressRange> Die::ranges(const std::string& name) const {
    // "0x00000160\n[0x0001012a, 0x0001013c)\n[0x00000001, 0x00000001)"
    std::vector<AddressRange> result;
    const DumpAttribute* a = attribute(name);
    if (!a) return result;
    const std::string& text = a->value;
    for (std::size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1)) {
        const std::size_t comma = text.find(',', open);
        const std::size_t close = text.find(')', open);
        if (comma == std::string::npos || close == std::string::npos || close < comma) break;
        const auto begin = parse_unsigned(text.substr(open + 1, comma - open - 1));
        const auto end = parse_unsigned(trim_left(text.substr(comma + 1, close - comma - 1)));
        if (begin && end) result.push_back({*begin, *end});
    }
    return result;
}

// `by_offset` maps an offset to an index into `dies`. The returned pointer is invalidated if
// `dies` grows.
const Die* DwarfDump::at(std::uint64_t offset) const {
    auto it = by_offset.find(offset);
    return it == by_offset.end() ? nullptr : &dies[it->second];
}

// Relies on `dies` being in dump order: the scan stops at the first later entry not deeper than
// `index`. Only entries exactly one level deeper count, and "NULL" terminators are left out.
std::vector<const Die*> DwarfDump::children(std::size_t index) const {
    std::vector<const Die*> result;
    const int depth = dies[index].depth;
    for (std::size_t i = index + 1; i < dies.size() && dies[i].depth > depth; ++i) {
        if (dies[i].depth == depth + 1 && dies[i].tag != "NULL") result.push_back(&dies[i]);
    }
    return result;
}

namespace {

// The number after `key` in a unit's header line ("type_offset = 0x0025").
std::optional<std::uint64_t> header_number(const std::string& header, const std::string& key) {
    const std::size_t at = header.find(key + " = ");
    if (at == std::string::npos) return std::nullopt;
    const auto w = words(header.substr(at + key.size() + 3));
    if (w.empty()) return std::nullopt;
    std::string number = w.front();
    // Header fields are comma-separated, so "version = 0x0002," yields "0x0002" and then 2.
    if (!number.empty() && number.back() == ',') number.pop_back();
    return parse_unsigned(number);
}

// Missing fields default to version 0 and address size 4. Only a unit with a type_signature gets a
// type_entry, which is its own offset plus type_offset.
DumpUnit parse_unit_header(const std::string& body, std::uint64_t unit_offset, bool in_debug_types) {
    DumpUnit unit;
    unit.version = static_cast<int>(header_number(body, "version").value_or(0));
    unit.address_size = static_cast<int>(header_number(body, "addr_size").value_or(4));
    unit.in_debug_types = in_debug_types;
    unit.signature = header_number(body, "type_signature");
    if (unit.signature) unit.type_entry = unit_offset + header_number(body, "type_offset").value_or(0);
    return unit;
}

// Every reference form's target: a signature through the type units, an
// offset as printed (llvm-dwarfdump prints offsets from the section's
// start), moved with its unit's section.
void resolve_references(DwarfDump& dump) {
    for (const auto& unit : dump.units)
        if (unit.signature) dump.type_signatures.emplace(*unit.signature, unit.type_entry);
    for (auto& die : dump.dies) {
        // A die before any unit header carries unit 0, so the index is checked against `units`
        // before use.
        const bool in_debug_types = die.unit < static_cast<int>(dump.units.size()) && dump.units[die.unit].in_debug_types;
        for (auto& [name, attribute] : die.attributes) {
            if (attribute.form.rfind("DW_FORM_ref", 0) != 0) continue;
            const auto w = words(attribute.value);
            const auto value = w.empty() ? std::nullopt : parse_unsigned(w.front());
            if (!value) continue;
            if (attribute.form == "DW_FORM_ref_sig8") {
                auto it = dump.type_signatures.find(*value);
                // An unknown signature leaves `target` unset, and `reference` then returns
                // nullopt.
                if (it != dump.type_signatures.end()) attribute.target = it->second;
            } else {
                // Applies the same shift that parse_dwarfdump adds to entry offsets in
                // .debug_types, so that references and offsets agree.
                attribute.target = *value + (in_debug_types ? debug_types_offset : 0);
            }
        }
    }
}

}  // namespace

DwarfDump parse_dwarfdump(const std::string& text) {
    // 0x00000000: Compile Unit: length = ..., version = 0x0002, ... addr_size = 0x04 (...)
    // 0x00000000: Type Unit: ..., type_signature = 0x121b48db382435f2, type_offset = 0x0025 (...)
    // 0x0000000b: DW_TAG_compile_unit            (the tag's column gives the depth)
    //               DW_AT_name [DW_FORM_strp]\t("a.c")
    //               DW_AT_location [DW_FORM_sec_offset]\t(0x00000000:
    //                  [0x..., 0x...): DW_OP_reg4 R4)   (continuation)
    // .debug_types contents:                        (the entries of .debug_types follow)
    DwarfDump dump;
    std::istringstream lines(text);
    std::string line;
    // Column of the first tag in the current unit. Depths are measured from it at two columns per
    // level, for example a tag two columns to its right is depth 1.
    int unit_tag_column = -1;
    std::uint64_t section_offset = 0;  // debug_types_offset in .debug_types
    DumpAttribute* open_attribute = nullptr;
    std::vector<std::size_t> open_parents;  // the entry at each depth above the current one
    while (std::getline(lines, line)) {
        // A section header changes the offset shift and ends any multi-line attribute.
        if (line.rfind(".debug_", 0) == 0 && ends_with(line, " contents:")) {
            section_offset = line.rfind(".debug_types ", 0) == 0 ? debug_types_offset : 0;
            open_attribute = nullptr;
            continue;
        }
        // An entry line starts with "0x" and eight hex digits, followed by ':' at index 10.
        if (line.rfind("0x", 0) == 0 && line.size() > 12 && line[10] == ':') {
            // Cleared before any entry is pushed, because growing `dies` may move the attribute
            // map this pointer points into.
            open_attribute = nullptr;
            const std::string rest = line.substr(11);
            const std::size_t tag_at = rest.find_first_not_of(' ');
            if (tag_at == std::string::npos) continue;
            const std::string body = rest.substr(tag_at);
            const std::uint64_t offset = std::stoull(line.substr(0, 10), nullptr, 16) + section_offset;
            if (body.rfind("Compile Unit:", 0) == 0 || body.rfind("Type Unit:", 0) == 0 ||
                body.rfind("Partial Unit:", 0) == 0 || body.rfind("Skeleton Unit:", 0) == 0) {
                // A unit header starts a fresh depth origin and an empty parent stack for the
                // entries that follow.
                dump.units.push_back(parse_unit_header(body, offset, section_offset != 0));
                unit_tag_column = -1;
                open_parents.clear();
                continue;
            }
            const std::string tag = words(body).front();
            if (tag.rfind("DW_TAG_", 0) != 0 && tag != "NULL") continue;
            if (unit_tag_column < 0) unit_tag_column = static_cast<int>(tag_at);
            Die die;
            die.offset = offset;
            die.tag = tag;
            die.depth = (static_cast<int>(tag_at) - unit_tag_column) / 2;
            die.unit = dump.units.empty() ? 0 : static_cast<int>(dump.units.size()) - 1;
            // A tag left of the unit's own tag cannot be placed in this unit's tree and is
            // skipped.
            if (die.depth < 0) continue;
            const auto depth = static_cast<std::size_t>(die.depth);
            // The stack holds one entry per open level. An entry is `in_place` only when every
            // level above it has an open entry. Otherwise it gets no parent and is not pushed, and
            // NULL entries never become parents.
            if (open_parents.size() > depth) open_parents.resize(depth);
            const bool in_place = open_parents.size() == depth;
            if (depth > 0 && in_place) die.parent = open_parents.back();
            if (die.tag != "NULL" && in_place) open_parents.push_back(dump.dies.size());
            // A repeated offset points at the later entry.
            dump.by_offset[die.offset] = dump.dies.size();
            dump.dies.push_back(std::move(die));
            continue;
        }
        const std::string body = trim_left(line);
        // The attribute name runs up to " [", the form sits inside the brackets, and the value
        // follows with one outer pair of parentheses removed.
        if (body.rfind("DW_AT_", 0) == 0 && !dump.dies.empty()) {
            const std::size_t form_open = body.find(" [");
            const std::size_t form_close = body.find(']', form_open == std::string::npos ? 0 : form_open);
            if (form_open == std::string::npos || form_close == std::string::npos) continue;
            DumpAttribute attribute;
            attribute.form = body.substr(form_open + 2, form_close - form_open - 2);
            std::string value = trim_left(body.substr(form_close + 1));
            if (!value.empty() && value.front() == '(') value.erase(0, 1);
            if (!value.empty() && value.back() == ')') value.pop_back();
            attribute.value = value;
            // The attribute belongs to the last entry read. A repeated attribute name replaces the
            // earlier value.
            auto& slot = dump.dies.back().attributes[body.substr(0, form_open)];
            slot = attribute;
            open_attribute = &slot;
        } else if (open_attribute && !body.empty()) {
            // Continuation lines are joined with newlines, which is the layout `ranges` scans.
            open_attribute->value += "\n" + body;
        }
    }
    // Runs after every header is known, since ref_sig8 targets come from the type units collected
    // in `units`.
    resolve_references(dump);
    index_complete_types(dump);
    return dump;
}

void parse_address_tables(const std::string& text, DwarfDump& dump) {
    // Address table header: length = 0x0000001c, format = DWARF32, version = 0x0005, addr_size = 0x04, seg_size = 0x00
    // Addrs: [
    // 0x00200100
    // ]
    // The tables follow one another: each takes 4 bytes of length and its
    // length, and its entries begin after the 8 bytes of its header.
    constexpr std::uint64_t header_size = 8;
    std::istringstream lines(text);
    std::string line;
    std::uint64_t table_at = 0;
    std::vector<std::uint64_t>* table = nullptr;
    while (std::getline(lines, line)) {
        const std::string body = trim_left(line);
        if (body.rfind("Address table header:", 0) == 0) {
            const std::size_t length_at = body.find("length = ");
            if (length_at == std::string::npos) break;
            // The first ten characters are the "0x" and eight digits, which drops the trailing
            // comma. A malformed header stops all parsing.
            const auto length = parse_unsigned(words(body.substr(length_at + 9)).front().substr(0, 10));
            if (!length) break;
            // Tables are keyed by where their entries start. A first table of length 0x1c is keyed
            // 8, and the next table starts at 0x20 and is keyed 0x28.
            table = &dump.address_tables[table_at + header_size];
            table_at += 4 + *length;
        } else if (table && body.rfind("0x", 0) == 0) {
            if (auto address = parse_unsigned(words(body).front())) table->push_back(*address);
        }
    }
}

std::vector<DecodedRow> parse_decoded_lines(const std::string& text) {
    // "globals.c    75    0x10000    [view]    [x]"; the end of a sequence has
    // "-" for its line. Lines "CU: path:", "path:" and the column heads are
    // not rows.
    std::vector<DecodedRow> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto w = words(line);
        if (w.size() < 3) continue;
        DecodedRow row;
        row.file = base_name(w[0]);
        // Address 0 shows as "0", any other with "0x".
        const auto address = parse_unsigned(w[2]);
        // The address column must read as an address. This rejects file headers and column heads
        // whose third word happens to parse as a number.
        if (!address || (w[2].rfind("0x", 0) != 0 && w[2] != "0")) continue;
        row.address = *address;
        if (w[1] == "-") {
            row.end_sequence = true;
        } else {
            const auto number = parse_unsigned(w[1]);
            // Line numbers must be all decimal digits. An "end sequence" row has "-" instead and
            // no line.
            if (!number || w[1].find_first_not_of("0123456789") != std::string::npos) continue;
            row.line = *number;
        }
        rows.push_back(row);
    }
    return rows;
}

// An unknown file index gives an empty name.
std::string LineTable::file_name(std::uint64_t index) const {
    auto it = files.find(index);
    return it == files.end() ? std::string() : it->second;
}

std::vector<LineTable> parse_line_tables(const std::string& text) {
    // debug_line[0x00000000]
    //          version: 5
    // file_names[  1]:
    //            name: "kinds.h"
    // 0x00000058: 04 DW_LNS_set_file (2)                    (an opcode, -v)
    //             0x0000000000010000     75      1      2   0             0  is_stmt
    std::vector<LineTable> tables;
    std::istringstream lines(text);
    std::string line;
    // The file_names[] entry whose name comes next, when one does.
    std::uint64_t file_entry = 0;
    bool name_next = false;
    bool set_file = false;
    while (std::getline(lines, line)) {
        const std::string body = trim_left(line);
        // Each table header starts a new table and drops any pending file name or set_file mark
        // from the previous one.
        if (body.rfind("debug_line[", 0) == 0) {
            tables.emplace_back();
            name_next = false;
            set_file = false;
            continue;
        }
        if (tables.empty()) continue;
        LineTable& table = tables.back();
        const auto w = words(body);
        if (w.empty()) continue;
        if (w[0] == "version:" && w.size() == 2) {
            table.version = static_cast<int>(parse_unsigned(w[1]).value_or(0));
        } else if (body.rfind("file_names[", 0) == 0) {
            const std::size_t close = body.find(']');
            const auto index = close == std::string::npos ? std::nullopt : parse_unsigned(trim_left(body.substr(11, close - 11)));
            name_next = index.has_value();
            file_entry = index.value_or(0);
        } else if (w[0] == "name:" && name_next) {
            const std::size_t open = body.find('"');
            const std::size_t close = body.rfind('"');
            // Files are stored by base name, under the index read from file_names[].
            if (open != std::string::npos && close > open) table.files[file_entry] = base_name(body.substr(open + 1, close - open - 1));
            name_next = false;
        } else if (w[0].size() == 11 && w[0].rfind("0x", 0) == 0 && w[0].back() == ':') {
            if (body.find(" DW_LNS_set_file ") != std::string::npos) set_file = true;
        } else if (w[0].size() == 18 && w[0].rfind("0x", 0) == 0 && w.size() >= 6) {
            const auto address = parse_unsigned(w[0]);
            const auto number = parse_unsigned(w[1]);
            const auto file = parse_unsigned(w[3]);
            if (!address || !number || !file) continue;
            LineTableRow row;
            row.address = *address;
            row.line = *number;
            row.file = *file;
            for (std::size_t i = 6; i < w.size(); ++i) {
                row.is_stmt |= w[i] == "is_stmt";
                row.end_sequence |= w[i] == "end_sequence";
            }
            // Only the first row after a DW_LNS_set_file opcode carries the mark, because the flag
            // is cleared on every row.
            row.after_set_file = set_file;
            set_file = false;
            table.rows.push_back(row);
        }
    }
    return tables;
}

std::vector<int> parse_line_versions(const std::string& text) {
    std::vector<int> versions;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string body = trim_left(line);
        // std::stoi throws when the text after "DWARF Version:" holds no number.
        if (body.rfind("DWARF Version:", 0) == 0) versions.push_back(std::stoi(body.substr(14)));
    }
    return versions;
}

std::vector<LineRecord> parse_line_file(const std::string& text) {
    std::vector<LineRecord> records;
    std::istringstream lines(text);
    std::string line;
    std::string file;
    while (std::getline(lines, line)) {
        // A trailing carriage return is removed, so text with CRLF line ends parses the same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A "+****  path" line sets the file for the records that follow. Records before the first
        // such line get an empty file.
        if (line.rfind("+****  ", 0) == 0) {
            file = base_name(line.substr(7));
        } else if (line.rfind("+0x", 0) == 0) {
            const auto w = words(line.substr(1));
            if (w.size() != 2) continue;
            LineRecord record;
            record.file = file;
            // Base 16 accepts the "0x" prefix. The line number is read as decimal.
            record.address = std::stoull(w[0], nullptr, 16);
            record.line = std::stoull(w[1]);
            records.push_back(record);
        }
    }
    return records;
}

}  // namespace realcc
