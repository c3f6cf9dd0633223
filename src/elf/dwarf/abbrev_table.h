// The abbreviation declarations of one compilation unit, read from
// ".debug_abbrev" and looked up by abbreviation code.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "driver/byte_cursor.h"
#include "elf/dwarf/attribute_specs.h"
#include "elf/elf_state.h"

namespace kestrix::elf {

constexpr std::uint32_t abbrev_slots = 1024;

// Attribute specifications of one declaration that entries take, at most;
// further ones are passed over as if the declaration ended there. DWARF 5
// defines fewer than 150 attributes, so no real declaration comes near. The bound matters because a value of an unknown form takes no bytes
// of its entry: without it, a declaration listing a million of them would
// cost a million steps for every one-byte entry that uses it.
constexpr std::size_t max_attribute_specs = 256;

// Bytes of declarations that the units of one module may read without
// trace output before the reading is bounded by the section's size (see
// read_abbrevs).
constexpr std::size_t max_abbrev_rereading = 1 << 20;
// Declarations kept for the units that come back to an offset, at most
// (about 40 MB); tables beyond are read again when needed.
constexpr std::size_t max_kept_abbrev_entries = 1 << 20;

struct AbbrevDecl {
    bool present = false;
    std::uint32_t tag = 0;
    std::size_t specs_pos = 0;  // where the attribute specifications begin
    // Where the specifications taken end: after the last of them, or the
    // end of the section when there are not more than max_attribute_specs.
    std::size_t specs_end = 0;
    // The specifications decoded: a range of AbbrevTable::specs.
    std::uint32_t first_spec = 0;
    std::uint32_t spec_count = 0;
    bool has_children = false;  // the entries that use it are followed by children
};

// Codes 1 to 1023 have a slot; codes and tags are decoded LEB128 values, so
// multi-byte codes and tags (128 and up) are found like one-byte ones.
struct AbbrevTable {
    std::vector<AbbrevDecl> slots = std::vector<AbbrevDecl>(abbrev_slots);
    std::vector<std::uint32_t> used;  // slots filled since the last clear
    // The decoded specifications of the declarations. Without trace output
    // they stay for the tables kept in by_offset (the reading is bounded, see
    // read_abbrevs); with it they are the current table's only.
    std::vector<DeclaredAttribute> specs;
    std::size_t section_end = 0;      // declarations are read up to here
    bool loaded = false;              // the slots hold the declarations at loaded_offset
    std::uint32_t loaded_offset = 0;
    // Without trace output: the table read from each offset (its filled
    // slots), for later units that use the offset again, and the bytes of
    // declarations read so far.
    std::unordered_map<std::uint32_t, std::vector<std::pair<std::uint32_t, AbbrevDecl>>> by_offset;
    std::size_t kept_entries = 0;  // in by_offset, at most max_kept_abbrev_entries
    std::size_t bytes_read = 0;
    // The bound on bytes read applies. A walker that takes some of the
    // units on another thread reads only tables whose units a sequential
    // reading of every unit has already found within the bound
    // (plan_info_units), so it does not count again.
    bool bounded = true;
    // When known (a planned reading, see plan_info_units): the offsets that
    // more than one unit names, sorted. A table from any other offset is
    // never asked for again: it is counted as kept, so that what the
    // reading bound decides stays the same, but not stored, and its decoded
    // specifications go when the next table is read.
    const std::vector<std::uint32_t>* reused_offsets = nullptr;
    std::size_t unkept_specs_from = 0;  // where such a table's specifications begin
    bool unkept_specs = false;
};

// Reads the declarations at `debug_abbrev_offset` into the table, tracing
// them into the symbol file. False when there is no ".debug_abbrev".
//
// Declarations end at the zero byte where the next one would begin, or at
// the end of ".debug_abbrev" (as if a zero byte stood there): nothing past
// the section is taken for a declaration.
//
// Without trace output a table is read once per offset. Units of a
// well-formed module read each byte of the section at most once that way;
// only units whose offsets point into the middle of one another's
// declarations read bytes again, and with many such units the reading
// would grow with their number times the section. Once twice the section
// has been read (and at least max_abbrev_rereading bytes), a table from a
// new offset is not read: false, which gives up the rest of ".debug_info"
// as a missing ".debug_abbrev" does.
bool read_abbrevs(const ElfState& elf, AbbrevTable& table, std::uint32_t debug_abbrev_offset);

// The declaration of `code`, or null (code 0, 1024 and above, empty slot).
const AbbrevDecl* find_abbrev(const AbbrevTable& table, std::uint32_t code);

// A reader of a declaration's attribute specifications (name and form
// pairs up to 0 0), bounded by the end of ".debug_abbrev" and by
// max_attribute_specs (past either it reads 0 0).
ByteCursor specs_cursor(const ElfState& elf, const AbbrevTable& table, const AbbrevDecl& decl);

// The same specifications, decoded (decode_attribute_specs over that
// reader).
std::span<const DeclaredAttribute> declared_attributes(const AbbrevTable& table, const AbbrevDecl& decl);

}  // namespace kestrix::elf
