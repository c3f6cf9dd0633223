// The abbreviation declarations of one compilation unit, read from
// ".debug_abbrev" and looked up by abbreviation code.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "driver/byte_cursor.h"
#include "elf/attribute_specs.h"
#include "elf/elf_state.h"

namespace kestrix {

constexpr std::uint32_t abbrev_slots = 1024;

struct AbbrevDecl {
    bool present = false;
    std::uint32_t tag = 0;
    std::size_t specs_pos = 0;  // where the attribute specifications begin
    // The specifications decoded: a range of AbbrevTable::specs.
    std::uint32_t first_spec = 0;
    std::uint32_t spec_count = 0;
};

// Codes 1 to 1023 have a slot; codes and tags are decoded LEB128 values, so
// multi-byte codes and tags (128 and up) are found like one-byte ones.
struct AbbrevTable {
    std::vector<AbbrevDecl> slots = std::vector<AbbrevDecl>(abbrev_slots);
    std::vector<std::uint32_t> used;  // slots filled since the last clear
    std::vector<DeclaredAttribute> specs;  // the decoded specifications of the declarations
    std::size_t section_end = 0;      // declarations are read up to here
    bool loaded = false;              // the slots hold the declarations at loaded_offset
    std::uint32_t loaded_offset = 0;
};

// Reads the declarations at `debug_abbrev_offset` into the table, tracing
// them into the symbol file. False when there is no ".debug_abbrev".
//
// Declarations end at the zero byte where the next one would begin, or at
// the end of ".debug_abbrev" (as if a zero byte stood there): nothing past
// the section is taken for a declaration.
bool read_abbrevs(ElfState& elf, AbbrevTable& table, std::uint32_t debug_abbrev_offset);

// The declaration of `code`, or null (code 0, 1024 and above, empty slot).
const AbbrevDecl* find_abbrev(const AbbrevTable& table, std::uint32_t code);

// A reader of a declaration's attribute specifications (name and form
// pairs up to 0 0), bounded by the end of ".debug_abbrev".
ByteCursor specs_cursor(const ElfState& elf, const AbbrevTable& table, const AbbrevDecl& decl);

// The same specifications, decoded (decode_attribute_specs over that
// reader).
std::span<const DeclaredAttribute> declared_attributes(const AbbrevTable& table, const AbbrevDecl& decl);

}  // namespace kestrix
