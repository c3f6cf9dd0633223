// A small DWARF module for the tests of the ".debug_info" walk: a set of
// abbreviation declarations shared by all modules, one unit "main.c" over
// 0x1000 to 0x2000, helpers for common entries, and the conversion of the
// module by the ELF passes up to the walk.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/dwarf_builder.h"
#include "support/elf_run.h"
#include "support/struct_records.h"

namespace kestrix::testing {

// Abbreviation codes of the declarations that every module below shares.
enum : std::uint32_t {
    A_UNIT = 1,       // compile unit: name, low_pc, high_pc
    A_BASE,           // base type: name, byte_size, encoding
    A_POINTER,        // pointer: byte_size, type
    A_VAR,            // variable: name, external, type, location (block1)
    A_ARRAY,          // array type: type (children: subranges)
    A_SUBRANGE,       // subrange: count
    A_STRUCT,         // structure type: name, byte_size (children: members)
    A_MEMBER,         // member: name, type, data_member_location
    A_FUNC,           // subprogram: decl_file, name, external, low_pc, high_pc, frame_base (block1)
    A_LABEL,          // label: external, name, low_pc
    A_BITFIELD,       // member: name, type, byte_size, bit_size, bit_offset, data_member_location
    A_TYPEDEF,        // typedef: name, type
    A_FUNC_LIST,      // subprogram: decl_file, name, external, low_pc, high_pc, frame_base (data4)
    A_PARAM,          // formal parameter: name, type, location (block1)
    A_VAR_LIST,       // variable: name, type, location (data4)
    A_LABEL_LATE,     // label: name, external, low_pc
    A_VAR_NONAME,     // variable: external, location (block1)
    A_VOLATILE,       // volatile type: type
    A_FUNC_NOFRAME,   // subprogram: decl_file, name, external, low_pc, high_pc
    A_ARRAY_SIZED,    // array type: type, byte_size (children: subranges)
    A_CONST,          // const type: type
    A_MEMBER_AT,      // member: name, data_member_location, type
};

void declare_common(DwarfBuilder& d);

struct Module {
    DwarfBuilder d;
    Module();
    std::uint32_t base(const char* name, std::uint8_t size, std::uint8_t encoding = 5);
    std::uint32_t pointer_to(std::uint32_t type);
    void variable(const char* name, std::uint32_t type, const std::vector<std::uint8_t>& location,
                  std::uint8_t external = 1);
};

struct Converted {
    std::unique_ptr<ElfRun> run;
    std::vector<StructRecord> records;
    const std::string& text() const { return run->symbol_text(); }
};

// Ends the unit and runs the ELF header, ".debug_loc" and ".debug_info"
// passes over the module.
Converted convert(DwarfBuilder& d, bool tracing = false, std::uint16_t e_machine = 42);
// convert(), checking that the passes took well under a second (hostile
// inputs must not make them slow).
Converted convert_quickly(DwarfBuilder& d, bool tracing = false);
// The same passes over the module as it stands (its unit already ended).
Converted run_passes(const DwarfBuilder& d, bool tracing = false, std::uint16_t e_machine = 42);

// The first record named `name`, or null.
const StructRecord* find(const Converted& c, const std::string& name);

}  // namespace kestrix::testing
