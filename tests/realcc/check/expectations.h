// What a symbol file and a line file must hold for one module, derived from
// the tools' view of it (tool_output.h) alone: the converter's output is not
// consulted here.
#pragma once

#include "line_stops.h"
#include "member_tree.h"
#include "scope_expectations.h"
#include "tool_output.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace realcc {

// Size and type name of an object as the struct records carry them.
struct TypeFacts {
    std::uint64_t size = 0;  // bytes of the whole object
    std::string typen;       // the base type's name as written, "void" for none
    bool ok = true;          // false: the chain could not be followed
    // False when the chain ends in a type whose size DWARF leaves to the
    // reader (nullptr_t's DW_TAG_unspecified_type, a pointer to member
    // without DW_AT_byte_size): an object's size is then nm's.
    bool sized = true;
};

struct ExpectedMember {
    std::uint64_t die = 0;
    std::string name;           // a base class's part is named after the base (cxx_dwarf.h)
    std::uint64_t offset = 0;  // byte offset of the member (of its storage unit for a bit field)
    bool bit_field = false;
    std::uint64_t bit_off = 0;  // from the most significant bit of the storage unit
    std::uint64_t bit_size = 0;
    TypeFacts type;             // size of a member that is no bit field
};

struct ExpectedVariable {
    std::uint64_t die = 0;
    std::string name;  // qualified (cxx_dwarf.h)
    std::uint64_t address = 0;
    bool external = false;
    TypeFacts type;
    std::vector<ExpectedMember> members;  // each structure's members once
    std::vector<NestedMember> tree;       // every member record, in order
    // Its unit only declares its class, structure or union: the size and
    // the members come from the complete entry (cxx_dwarf.h).
    bool declared_type = false;
};

struct ExpectedFunction {
    std::uint64_t die = 0;
    std::string name;  // qualified (cxx_dwarf.h)
    std::uint64_t entry = 0;
};

// A (file, line) of the decoded table with every address it has.
struct ExpectedLine {
    std::string file;
    std::uint64_t line = 0;
    std::set<std::uint64_t> addresses;
};

struct Expectations {
    std::vector<ExpectedVariable> variables;
    std::vector<ExpectedFunction> functions;
    std::vector<ExpectedLine> lines;
    std::vector<AddressRange> discarded_lines;  // spans of sequences of discarded code
    ScopeExpectations scope;
    LineStops stops;
    std::vector<std::string> tool_disagreements;  // where nm and DWARF differ
    std::vector<int> unit_versions;
    std::vector<int> line_versions;
    bool arm_thumb = false;
};

// What the tools read from one module.
struct ToolViews {
    DwarfDump dump;
    NmSymbols nm;
    std::vector<DecodedRow> decoded_rows;  // readelf
    std::vector<LineTable> line_tables;    // llvm-dwarfdump
    // [sh_addr, sh_addr + sh_size) of each allocated executable section,
    // from the file's section headers.
    std::vector<AddressRange> code_sections;
};

// The line file holds the line numbers below `line_limit` (line_stops.h).
Expectations derive_expectations(const ToolViews& tools, int elf_machine, bool big_endian,
                                 std::uint64_t line_limit = every_line);

// A structure member as the member records describe it.
ExpectedMember describe_member(const DwarfDump& dump, const Die& member, bool big_endian);

// The type name as the symbol file writes it: floating-point names by size,
// then the short forms of the unsigned and signed integer names.
std::string written_type_name(const std::string& base_name, std::uint64_t byte_size);

}  // namespace realcc
