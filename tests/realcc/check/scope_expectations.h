// What a debugger needs of a module's scopes, derived from the DWARF tree
// alone: each local in its function, the range of every unit, of the
// functions local to it and of its file statics, and the list of entries
// that may make a symbol at all.
#pragma once

#include "tool_output.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace realcc {

// A parameter or variable with a location, held (through lexical blocks)
// by an out-of-line function with code: its record is valid over that
// function's code.
struct ExpectedLocal {
    std::uint64_t die = 0;
    std::string name;
    std::string function;  // qualified (cxx_dwarf.h)
    std::uint64_t fstart = 0;  // the function's entry
    std::uint64_t fend = 0;    // the end of its code
    // The register text of a location in one register or at an offset from
    // one (directly, or through a frame base that is a register); none when
    // the location is anything else.
    std::optional<std::string> regn;
    // A pointer or a reference (C++'s `this` among them): written as a
    // pointer.
    bool pointer = false;
};

// A record that carries the range of its unit: the unit itself, a function
// local to it, or a variable at a fixed address at its top level or in its
// namespaces. Functions and variables by their qualified names.
struct ExpectedScope {
    enum class Kind { unit, static_function, file_static };
    Kind kind = Kind::unit;
    std::uint64_t die = 0;
    std::vector<std::string> names;  // a unit's record may carry its path or the path's last part
    std::uint64_t location = 0;      // of a function or variable
    std::uint64_t fstart = 0;
    std::uint64_t fend = 0;
};

// A function whose code is in several parts (DW_AT_ranges): its record
// stands at its entry.
struct ExpectedEntry {
    std::uint64_t die = 0;
    std::string name;
    std::uint64_t entry = 0;
};

// An entry that may make a symbol: a unit, a function with code, a variable
// with a location that is not a copy inlined into another function. Every
// symbol written must be one of these, each at most once.
struct Accountable {
    enum class Kind { unit, placed, local };
    Kind kind = Kind::unit;
    std::uint64_t die = 0;
    std::vector<std::string> names;
    std::uint64_t location = 0;  // of a placed function or variable
    std::uint64_t fstart = 0;    // of a local: its function's entry
};

struct ScopeExpectations {
    std::vector<ExpectedLocal> locals;
    std::vector<ExpectedScope> scopes;
    std::vector<ExpectedEntry> entries;
    std::vector<Accountable> accountable;
};

// `elf_machine` chooses the register notation.
ScopeExpectations derive_scope_expectations(const DwarfDump& dump, int elf_machine);

// The names a unit's record may carry: DW_AT_name, and its part after the
// last '/', '\' or ':'.
std::vector<std::string> unit_names(const Die& unit);

}  // namespace realcc
