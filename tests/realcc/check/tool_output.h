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

// [begin, end) of code.
struct AddressRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// Runs `command` through the shell; its standard output, or nothing when it
// could not be started or exited with a status other than 0.
std::optional<std::string> run_command(const std::string& command);
using kestrix::testing::shell_quote;

// A symbol of nm -C -S: its address, and its size when nm gives one.
struct NmSymbol {
    std::uint64_t address = 0;
    std::optional<std::uint64_t> size;
};

// Symbol name -> every symbol of that name (file statics of several units
// may share a name). The names are nm -C's without a function's parameter
// list (nm_name); symbols without a name or an address are left out.
using NmSymbols = std::multimap<std::string, NmSymbol>;
NmSymbols parse_nm(const std::string& text);

// A name as nm -C prints it, made comparable with a DWARF name: a
// function's parameter list goes, with what follows it (" const", " &",
// " [clone .constprop.0]"), and so does the return type that nm writes in
// front of a function template's instance ("int twice<int>(int)" ->
// "twice<int>"). An object's name stays as it is ("(anonymous
// namespace)::table").
std::string nm_name(const std::string& demangled);

// The name with the text inside each outermost pair of angle brackets
// taken out ("ring<short int, 4>::push" -> "ring<>::push"): nm and the
// compilers spell template arguments each their own way ("short int",
// "short"; "8", "8U", "8u"), so that nm's name and DWARF's are compared
// without them.
std::string without_template_arguments(const std::string& name);

// One debugging-information entry as llvm-dwarfdump --show-form prints it.
struct DumpAttribute {
    std::string form;   // "DW_FORM_strp"
    std::string value;  // the text inside the parentheses, continuation lines joined
    // Of a reference form: the entry it refers to, as DwarfDump::at finds
    // it (a type unit's signature resolved, an offset into .debug_types
    // moved into that section's own range); nothing when the signature
    // names no type unit of the dump.
    std::optional<std::uint64_t> target;
};

struct Die {
    std::uint64_t offset = 0;  // in .debug_info
    std::string tag;           // "DW_TAG_variable", "NULL"
    int depth = 0;             // 0 for the unit entry
    int unit = 0;              // index into DwarfDump::units
    std::size_t parent = no_parent;  // index into DwarfDump::dies; no_parent for a unit entry
    std::map<std::string, DumpAttribute> attributes;
    static constexpr std::size_t no_parent = static_cast<std::size_t>(-1);

    const DumpAttribute* attribute(const std::string& name) const;
    std::optional<std::string> text(const std::string& name) const;       // ("g_int") -> g_int
    std::optional<std::uint64_t> number(const std::string& name) const;   // first number of the value
    std::optional<std::uint64_t> reference(const std::string& name) const;
    // Every "[begin, end)" that llvm-dwarfdump lists in the value (the
    // ranges of DW_AT_ranges), in listed order.
    std::vector<AddressRange> ranges(const std::string& name) const;
};

// Entries of .debug_types are kept apart from those of .debug_info by this
// much added to their offsets: both sections count from 0.
inline constexpr std::uint64_t debug_types_offset = std::uint64_t{1} << 32;

struct DumpUnit {
    int version = 0;
    int address_size = 4;
    // A type unit (DWARF 4's .debug_types or DWARF 5's DW_UT_type): its
    // signature, and the offset of the entry of its type, as DwarfDump::at
    // finds it.
    std::optional<std::uint64_t> signature;
    std::uint64_t type_entry = 0;
    bool in_debug_types = false;
};

struct DwarfDump {
    std::vector<DumpUnit> units;
    std::vector<Die> dies;                         // in stored order
    std::map<std::uint64_t, std::size_t> by_offset;
    // The address tables of .debug_addr by the offset of their first entry,
    // which is what a unit's DW_AT_addr_base gives.
    std::map<std::uint64_t, std::vector<std::uint64_t>> address_tables;
    // The entry of each type unit's type by the unit's signature.
    std::map<std::uint64_t, std::uint64_t> type_signatures;
    // The complete structures, classes, unions and enumerations by
    // qualified name (cxx_dwarf.h).
    std::map<std::string, std::uint64_t> complete_types;
    const Die* at(std::uint64_t offset) const;
    // The entries directly below dies[index].
    std::vector<const Die*> children(std::size_t index) const;
    std::size_t index_of(const Die& die) const { return static_cast<std::size_t>(&die - dies.data()); }
};

// The dump of llvm-dwarfdump --debug-info [--debug-types] --show-form: the
// entries of .debug_types after those of .debug_info, at their offset plus
// debug_types_offset; references resolved, complete types indexed.
DwarfDump parse_dwarfdump(const std::string& text);
// Adds the tables of llvm-dwarfdump --debug-addr to `dump`.
void parse_address_tables(const std::string& text, DwarfDump& dump);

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

// The line tables of llvm-dwarfdump --debug-line -v: each row of the state
// machine, with whether a DW_LNS_set_file opcode came before it since the
// row before.
struct LineTableRow {
    std::uint64_t address = 0;
    std::uint64_t line = 0;
    std::uint64_t file = 0;  // index into LineTable::files
    bool is_stmt = false;
    bool end_sequence = false;
    bool after_set_file = false;
};

struct LineTable {
    int version = 0;
    std::map<std::uint64_t, std::string> files;  // index as the rows use it -> base name
    std::vector<LineTableRow> rows;
    std::string file_name(std::uint64_t index) const;
};

std::vector<LineTable> parse_line_tables(const std::string& text);

// One line record of kestrix's line file, with the file line above it.
struct LineRecord {
    std::string file;  // base name
    std::uint64_t line = 0;
    std::uint64_t address = 0;
};

std::vector<LineRecord> parse_line_file(const std::string& text);

std::string base_name(const std::string& path);
// "0x1A2B": upper-case hexadecimal, as the reports show addresses.
std::string hex(std::uint64_t value);

}  // namespace realcc
