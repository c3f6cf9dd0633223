// What the standard tools and kestrix say about one module, read back from
// their text output: nm's symbol table, llvm-dwarfdump's entries,
// readelf's decoded line table, and kestrix's symbol and line files.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace realcc {

// Runs `command` through the shell; its standard output, or nothing when it
// could not be started or exited with a status other than 0.
std::optional<std::string> run_command(const std::string& command);
using kestrix::testing::shell_quote;

// Symbol name -> every address nm gives it (file statics of several units
// may share a name).
using NmSymbols = std::multimap<std::string, std::uint64_t>;
NmSymbols parse_nm(const std::string& text);

// One debugging-information entry as llvm-dwarfdump --show-form prints it.
struct DumpAttribute {
    std::string form;   // "DW_FORM_strp"
    std::string value;  // the text inside the parentheses, continuation lines joined
};

struct Die {
    std::uint64_t offset = 0;  // in .debug_info
    std::string tag;           // "DW_TAG_variable", "NULL"
    int depth = 0;             // 0 for the unit entry
    int unit = 0;              // index into DwarfDump::units
    std::map<std::string, DumpAttribute> attributes;

    const DumpAttribute* attribute(const std::string& name) const;
    std::optional<std::string> text(const std::string& name) const;       // ("g_int") -> g_int
    std::optional<std::uint64_t> number(const std::string& name) const;   // first number of the value
    std::optional<std::uint64_t> reference(const std::string& name) const;
};

struct DumpUnit {
    int version = 0;
    int address_size = 4;
};

struct DwarfDump {
    std::vector<DumpUnit> units;
    std::vector<Die> dies;                         // in stored order
    std::map<std::uint64_t, std::size_t> by_offset;
    const Die* at(std::uint64_t offset) const;
    // The entries directly below dies[index].
    std::vector<const Die*> children(std::size_t index) const;
    std::size_t index_of(const Die& die) const { return static_cast<std::size_t>(&die - dies.data()); }
};

DwarfDump parse_dwarfdump(const std::string& text);

// One row of readelf --debug-dump=decodedline.
struct DecodedRow {
    std::string file;  // base name
    std::uint64_t line = 0;
    std::uint64_t address = 0;
    bool end_sequence = false;  // printed with "-" for its line
};

std::vector<DecodedRow> parse_decoded_lines(const std::string& text);
// "DWARF Version:" of each line-number program of readelf --debug-dump=rawline.
std::vector<int> parse_line_versions(const std::string& text);

// One line record of kestrix's line file, with the file line above it.
struct LineRecord {
    std::string file;  // base name
    std::uint64_t line = 0;
    std::uint64_t address = 0;
};

std::vector<LineRecord> parse_line_file(const std::string& text);

std::string base_name(const std::string& path);

}  // namespace realcc
