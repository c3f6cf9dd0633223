#include "tool_output.h"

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

std::string hex(std::uint64_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

NmSymbols parse_nm(const std::string& text) {
    // "00010000 T name"; undefined symbols have no address and are left out.
    NmSymbols symbols;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto w = words(line);
        if (w.size() != 3) continue;
        const auto address = parse_unsigned("0x" + w[0]);
        if (address) symbols.emplace(w[2], *address);
    }
    return symbols;
}

const DumpAttribute* Die::attribute(const std::string& name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
}

std::optional<std::string> Die::text(const std::string& name) const {
    const DumpAttribute* a = attribute(name);
    if (!a) return std::nullopt;
    const std::size_t open = a->value.find('"');
    const std::size_t close = a->value.rfind('"');
    if (open == std::string::npos || close <= open) return std::nullopt;
    return a->value.substr(open + 1, close - open - 1);
}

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
    const auto w = words(a->value);
    if (w.empty()) return std::nullopt;
    return parse_unsigned(w[0]);
}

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

const Die* DwarfDump::at(std::uint64_t offset) const {
    auto it = by_offset.find(offset);
    return it == by_offset.end() ? nullptr : &dies[it->second];
}

std::vector<const Die*> DwarfDump::children(std::size_t index) const {
    std::vector<const Die*> result;
    const int depth = dies[index].depth;
    for (std::size_t i = index + 1; i < dies.size() && dies[i].depth > depth; ++i) {
        if (dies[i].depth == depth + 1 && dies[i].tag != "NULL") result.push_back(&dies[i]);
    }
    return result;
}

DwarfDump parse_dwarfdump(const std::string& text) {
    // 0x00000000: Compile Unit: length = ..., version = 0x0002, ... addr_size = 0x04 (...)
    // 0x0000000b: DW_TAG_compile_unit            (the tag's column gives the depth)
    //               DW_AT_name [DW_FORM_strp]\t("a.c")
    //               DW_AT_location [DW_FORM_sec_offset]\t(0x00000000:
    //                  [0x..., 0x...): DW_OP_reg4 R4)   (continuation)
    DwarfDump dump;
    std::istringstream lines(text);
    std::string line;
    int unit_tag_column = -1;
    DumpAttribute* open_attribute = nullptr;
    std::vector<std::size_t> open_parents;  // the entry at each depth above the current one
    while (std::getline(lines, line)) {
        if (line.rfind("0x", 0) == 0 && line.size() > 12 && line[10] == ':') {
            open_attribute = nullptr;
            const std::string rest = line.substr(11);
            const std::size_t tag_at = rest.find_first_not_of(' ');
            if (tag_at == std::string::npos) continue;
            const std::string body = rest.substr(tag_at);
            if (body.rfind("Compile Unit:", 0) == 0 || body.rfind("Type Unit:", 0) == 0 ||
                body.rfind("Partial Unit:", 0) == 0 || body.rfind("Skeleton Unit:", 0) == 0) {
                DumpUnit unit;
                const std::size_t version = body.find("version = ");
                if (version != std::string::npos) unit.version = static_cast<int>(std::stoul(body.substr(version + 10), nullptr, 16));
                const std::size_t size = body.find("addr_size = ");
                if (size != std::string::npos) unit.address_size = static_cast<int>(std::stoul(body.substr(size + 12), nullptr, 16));
                dump.units.push_back(unit);
                unit_tag_column = -1;
                open_parents.clear();
                continue;
            }
            const std::string tag = words(body).front();
            if (tag.rfind("DW_TAG_", 0) != 0 && tag != "NULL") continue;
            if (unit_tag_column < 0) unit_tag_column = static_cast<int>(tag_at);
            Die die;
            die.offset = std::stoull(line.substr(0, 10), nullptr, 16);
            die.tag = tag;
            die.depth = (static_cast<int>(tag_at) - unit_tag_column) / 2;
            die.unit = dump.units.empty() ? 0 : static_cast<int>(dump.units.size()) - 1;
            if (die.depth < 0) continue;
            const auto depth = static_cast<std::size_t>(die.depth);
            if (open_parents.size() > depth) open_parents.resize(depth);
            const bool in_place = open_parents.size() == depth;
            if (depth > 0 && in_place) die.parent = open_parents.back();
            if (die.tag != "NULL" && in_place) open_parents.push_back(dump.dies.size());
            dump.by_offset[die.offset] = dump.dies.size();
            dump.dies.push_back(std::move(die));
            continue;
        }
        const std::string body = trim_left(line);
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
            auto& slot = dump.dies.back().attributes[body.substr(0, form_open)];
            slot = attribute;
            open_attribute = &slot;
        } else if (open_attribute && !body.empty()) {
            open_attribute->value += "\n" + body;
        }
    }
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
            const auto length = parse_unsigned(words(body.substr(length_at + 9)).front().substr(0, 10));
            if (!length) break;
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
        if (!address || (w[2].rfind("0x", 0) != 0 && w[2] != "0")) continue;
        row.address = *address;
        if (w[1] == "-") {
            row.end_sequence = true;
        } else {
            const auto number = parse_unsigned(w[1]);
            if (!number || w[1].find_first_not_of("0123456789") != std::string::npos) continue;
            row.line = *number;
        }
        rows.push_back(row);
    }
    return rows;
}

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
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("+****  ", 0) == 0) {
            file = base_name(line.substr(7));
        } else if (line.rfind("+0x", 0) == 0) {
            const auto w = words(line.substr(1));
            if (w.size() != 2) continue;
            LineRecord record;
            record.file = file;
            record.address = std::stoull(w[0], nullptr, 16);
            record.line = std::stoull(w[1]);
            records.push_back(record);
        }
    }
    return records;
}

}  // namespace realcc
