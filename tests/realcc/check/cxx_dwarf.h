// What C++ adds to the DWARF tree that the checker reads: names qualified by
// the namespaces and classes they are declared in, types that a unit only
// declares and another unit or a type unit completes, and base classes
// among the members of a class.
#pragma once

#include "tool_output.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace realcc {

// The entry that declares `die`: the end of its chain of
// DW_AT_specification and DW_AT_abstract_origin (a definition completes a
// declaration in its class or namespace; a concrete instance refers to its
// abstract instance, which may complete a declaration in turn).
const Die& declaring_entry(const DwarfDump& dump, const Die& die);

// The name of a namespace, class, structure, union or enumeration entry:
// DW_AT_name, or the name of the type its DW_AT_signature refers to (a
// unit's stand-in for a type of a type unit may have none of its own);
// "(anonymous namespace)" for a namespace without a name.
std::optional<std::string> scope_name(const DwarfDump& dump, const Die& die);

// "outer::inner::", "Motor::", "(anonymous namespace)::": the namespaces
// and classes around `die`, outermost first; empty at a unit's top level.
// A function around them ends the walk.
std::string scope_prefix(const DwarfDump& dump, const Die& die);

// The name of an object, function or type as a C++ reader writes it: the
// name (through the entry's origins) after the scope prefix of its
// declaring entry. "ns::count", "Motor::start", "ring<int, 8>::push",
// "(anonymous namespace)::table"; a C name as it is.
std::optional<std::string> qualified_name(const DwarfDump& dump, const Die& die);

// True when every entry above `die` up to its unit is a namespace: where
// the objects and functions of a program are (not a class's declarations,
// not a function's locals).
bool at_namespace_scope(const DwarfDump& dump, const Die& die);

bool is_aggregate(const std::string& tag);

// The entry of a type as a reader of its objects needs it: the entry
// itself, or, for a structure, class, union or enumeration that is only a
// declaration (DW_AT_declaration), the complete entry of the same type,
// through DW_AT_signature into a type unit or else by its qualified name
// among the complete types of every unit (DwarfDump::complete_types). The
// declaration itself when nothing completes it.
const Die* type_entry(const DwarfDump& dump, std::uint64_t offset);

// Fills dump.complete_types: the complete structures, classes, unions and
// enumerations of every unit and type unit by qualified name.
void index_complete_types(DwarfDump& dump);

// The entries of an aggregate that take room in its objects, in order:
// its base classes (DW_TAG_inheritance) and its data members, not its
// static data members (a DW_TAG_member with DW_AT_declaration, or
// DWARF 5's DW_TAG_variable) nor its member functions.
std::vector<const Die*> layout_members(const DwarfDump& dump, const Die& aggregate);

// The subprogram entries that describe a function an earlier entry of the
// dump already describes: the same qualified name entered at the same
// address. An inline function or a template's member function is compiled
// into every unit that uses it; the linker keeps one copy, and GNU ld
// resolves the addresses in the other units' descriptions to that copy
// (ld.lld writes 0 or its marks, dwarf_tree.h). It is one function, and its
// parameters and locals are those of one description.
std::set<std::uint64_t> repeated_functions(const DwarfDump& dump);

// A layout member's name: DW_AT_name, or for a base class the name of the
// base class as DWARF gives it ("Frame", "ring<int, 8>"), the name that a
// debugger shows the base's part of an object under.
std::string member_name(const DwarfDump& dump, const Die& member);

}  // namespace realcc
