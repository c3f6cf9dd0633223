// The rules by which one conversion reads ELF and DWARF, one field per rule.
//
// Two sets of rules exist. The plain reading takes the compiler maker's
// DWARF 2 dialect: big-endian 32-bit ELF, DWARF 2's forms with one form per
// kind of value, its location lists and its line programs. The standard
// reading ("-g") takes DWARF 2 to 5 as the standard defines them, as GCC and
// Clang write them. convert_elf picks one set once, from the switch; every
// pass is handed it and asks for the rule it needs, never for the reading.
#pragma once

#include <cstdint>

namespace kestrix::elf {

// How the debugging sections are found among the section names.
enum class SectionMatch : std::uint8_t {
    // The first of .debug_info, .debug_abbrev, .debug_line and .debug_loc
    // that a name begins with; the address size is byte 10 of .debug_info.
    prefix,
    // Each section by its exact name, those of DWARF 3 to 5 too; the
    // address size is that of the first unit header.
    exact,
};

// Which machine names the registers of location texts.
enum class RegisterNaming : std::uint8_t {
    by_e_machine,          // the ELF header's e_machine, whatever it is
    families_else_generic, // SH and the H8 families by e_machine, any other machine generically ("R%d")
};

// How the units of .debug_info are laid out and which are walked.
enum class InfoUnits : std::uint8_t {
    fixed_header,  // an 11-byte header (length, version, abbreviation offset, address size); every unit walked
    by_version,    // each version's own layout (2 to 5); 32-bit compile and partial units walked, others passed over
};

// How the children of a structure or array entry are found.
enum class ChildWalk : std::uint8_t {
    // The entries that follow, passing over entries of other tags and a
    // null entry after one of them, up to a null entry in the first place.
    run_of_wanted_tags,
    // The entry's children as a tree: other entries are passed over with
    // their own children, and the walk ends with the parent's null entry.
    tree,
};

// How location lists are read.
enum class LocationLists : std::uint8_t {
    // .debug_loc entries of begin and end and a one-byte expression
    // length; offsets from the unit's low address, lists traced where they
    // are read.
    one_byte_lengths,
    // .debug_loc as DWARF 2 to 4 define it (two-byte lengths, base address
    // selection) and .debug_loclists of DWARF 5.
    standard,
};

// How the units of .debug_line are framed and their headers read.
enum class LineUnits : std::uint8_t {
    // Big-endian lengths; the header's fixed fields, with single-byte file
    // entry numbers when opcode_base is 10.
    fixed_header,
    // Each version's own header (2 to 5) in the file's byte order; 64-bit
    // DWARF units and other versions passed over by their length.
    by_version,
};

// How special opcodes advance the line and address.
enum class SpecialOpcodes : std::uint8_t {
    fixed_steps,  // a line_base of -1 and an address factor of 2, whatever the header says
    from_header,  // line_base, line_range, minimum_instruction_length and operations per instruction
};

// What DW_LNE_end_sequence and DW_LNS_set_file do with the rows and the
// file register.
enum class LineRows : std::uint8_t {
    // The end of a sequence resets the line only; rows collected before the
    // first file line of the run wait for the next file's line.
    kept_for_first_file,
    // The end of a sequence marks the first byte after its code and is no
    // row of any line; it resets every register. Rows before the first
    // DW_LNS_set_file belong to file 1.
    file_1_first,
};

// Which rows of a group become its line records.
enum class LineRecords : std::uint8_t {
    // One slot per line number below 10000, holding the address of the
    // line's last row; other line numbers are dropped.
    last_row_below_10000,
    // Every line number, at the address where a debugger stops for the
    // line: the lowest among the line's rows of the group that begin a
    // statement (is_stmt), or the lowest of its rows when none does.
    first_statement_every_line,
};

// The size and byte order of DW_LNE_set_address's operand.
enum class SetAddress : std::uint8_t {
    // .debug_info's address size, big-endian, the register's other bytes
    // kept below four bytes.
    info_address_size,
    // The size a version 5 header states, else the operand's own length,
    // in the file's byte order; op_index starts again.
    header_or_operand,
};

// How a reading sees the form table (form_table.h): which codes are forms,
// how wide some of them are, and what their values stand for.
struct FormRules {
    // Only DWARF 2's codes are forms, and only the low 8 bits of a code
    // select its form; every other code reads nothing. Else the forms of
    // DWARF 2 to 5 and the GNU ones, by their whole codes.
    bool dwarf2_only = true;
    // DWARF 2 writes each kind of value in one form: names only as
    // DW_FORM_string, references only as DW_FORM_ref_addr, flags as
    // DW_FORM_flag, addresses as DW_FORM_addr, expressions as
    // DW_FORM_block1, small constants as DW_FORM_data1 and location-list
    // offsets as DW_FORM_data4 (each by its exact code). Else any form of
    // the class stands for it.
    bool one_form_per_class = true;
    // DW_FORM_ref_addr is 4 bytes whatever the address size; else the
    // address size in version 2 and the offset size from version 3.
    bool ref_addr_four_bytes = true;
    // A value that stands for another gives what it designates: the text of
    // strp, line_strp and strx*, the address of addrx*, and references
    // within a unit counted from the unit's start. Else the value read is
    // the value (DW_FORM_strp its offset).
    bool targets_followed = false;
    // LEB128 numbers and block lengths are 64 bits wide; else 32.
    bool wide_leb128 = false;
    // DW_FORM_indirect naming a code that is no form yields the code as its
    // value; else nothing is read.
    bool unknown_indirect_yields_code = true;
    // A form the reading does not know reads nothing, and the rules take
    // the attribute by the class of the value the previous attribute left;
    // else it is of no class.
    bool unknown_form_keeps_class = false;
};

// The line-number program (line_program.cpp, line_header*.cpp).
struct LineRules {
    LineUnits units = LineUnits::fixed_header;
    SpecialOpcodes specials = SpecialOpcodes::fixed_steps;
    LineRows rows = LineRows::kept_for_first_file;
    SetAddress set_address = SetAddress::info_address_size;
    LineRecords records = LineRecords::last_row_below_10000;
    // The rows of a sequence that begins where the linker leaves discarded
    // code (ElfFile::discarded_code) are dropped.
    bool discarded_code_dropped = false;
    // The last standard opcode read by its meaning: 9 (DWARF 2) or 12
    // (DW_LNS_set_isa, DWARF 3); the others are passed over by their
    // declared operand counts.
    std::uint8_t last_known_standard = 9;
    // DW_LNS_const_add_pc shows its advance in the trace.
    bool const_add_pc_shown = false;
};

// What an entry of .debug_info writes, where the readings differ
// (process_entry.cpp and the rules it calls).
struct EntryRules {
    // A subprogram met in stored order starts without a function scope
    // (low and high address, frame base).
    bool scope_reset_at_subprogram = false;
    // DW_AT_decl_file of a subprogram resets the function scope.
    bool scope_reset_at_decl_file = true;
    // Every member is written, located or not, and each of its attributes
    // writes the member's own entry wherever a reference left the current
    // one.
    bool members_always_written = false;
    // DW_AT_specification and DW_AT_abstract_origin give a variable or
    // function the name, external flag and type of the entry they name.
    bool origins_followed = false;
    // A variable or function declared without a location is no symbol.
    bool unlocated_declarations_dropped = false;
    // A subrange's element count is worked out once the entry is read
    // (DW_AT_count, or the upper and lower bounds); else DW_AT_count adds a
    // dimension as it is read.
    bool subranges_counted_at_end = false;
    // Enumerations take their size and type (int without one).
    bool enumerations_typed = false;
    // A pointer without DW_AT_type (to void) is a pointer all the same.
    bool void_pointers = false;
    // DW_AT_data_bit_offset (DWARF 4 and 5) gives a bit field's place.
    bool data_bit_offsets = false;
    // Whether a function is external is settled once its entry is read
    // (Clang writes DW_AT_external after DW_AT_low_pc).
    bool program_class_at_end = false;
    // DW_AT_high_pc as a constant is an offset from DW_AT_low_pc (DWARF 4).
    bool high_pc_offsets = false;
    // DW_AT_data_member_location as a constant is the member's offset.
    bool constant_member_offsets = false;
    // A frame base of DW_OP_call_frame_cfa is the frame base itself, "FB".
    bool cfa_frame_base = false;
    // A DW_FORM_data4 location or frame base of a version 2 or 3 unit is a
    // location-list offset.
    bool data4_lists_before_version_4 = false;
    // Symbols without a location keep the members after them
    // (dump_struct_table's keep_unlocated).
    bool keep_unlocated = false;
    // A member that finds the struct table full ends the symbol's walk:
    // the entries written are kept and nothing more is followed. Else
    // every further member is written into the last entry.
    bool full_table_ends_walk = false;
    // A structure or union entry without children (a declaration, struct
    // s;) has no members. Else its member walk reads on from after the
    // entry, as for any structure.
    bool childless_structures_empty = false;

    // Some rule needs what an entry's attributes say as a whole
    // (EntryFacts).
    constexpr bool whole_entry_rules() const {
        return origins_followed || unlocated_declarations_dropped ||
               subranges_counted_at_end || enumerations_typed || void_pointers || data_bit_offsets;
    }
};

struct ReadingRules {
    // ---- the ELF file ----
    // Little-endian files (EI_DATA 1) are read, their numbers in their own
    // order; else only big-endian files are.
    bool little_endian_files = false;
    // A 64-bit ELF file fails the conversion; else it is passed over with
    // nothing read.
    bool wide_elf_fails = false;
    // A relocatable object (ET_REL) fails the conversion: its DWARF holds
    // relocations not yet applied, so the values read would be wrong. Else
    // it is read as it stands, with a notice that its addresses are not
    // final.
    bool relocatable_objects_fail = false;
    // A module whose DWARF shows signs of today's compilers (a version
    // other than 2, strings and references in forms DWARF 2's dialect does
    // not use) gets a notice that the standard reading converts it.
    bool standard_dwarf_noticed = true;
    SectionMatch sections = SectionMatch::prefix;
    RegisterNaming registers = RegisterNaming::by_e_machine;
    // The trace names the codes that DWARF 2's name tables lack (tags,
    // attributes, forms, line opcodes) by the standard's names.
    bool later_names_traced = false;

    // ---- .debug_info ----
    InfoUnits info_units = InfoUnits::fixed_header;
    FormRules forms;
    ChildWalk children = ChildWalk::run_of_wanted_tags;
    EntryRules entries;

    // ---- location expressions and lists ----
    // The operations of DWARF 3 to 5 are read at their sizes
    // (DW_OP_addrx and DW_OP_constx resolved through .debug_addr).
    bool later_operations = false;
    LocationLists location_lists = LocationLists::one_byte_lengths;

    // ---- .debug_line ----
    LineRules lines;

    // The compiler maker's DWARF 2 dialect.
    static constexpr ReadingRules plain() { return ReadingRules{}; }

    // DWARF 2 to 5 as the standard defines them ("-g").
    static constexpr ReadingRules standard() {
        ReadingRules rules;
        rules.little_endian_files = true;
        rules.wide_elf_fails = true;
        rules.relocatable_objects_fail = true;
        rules.standard_dwarf_noticed = false;
        rules.sections = SectionMatch::exact;
        rules.registers = RegisterNaming::families_else_generic;
        rules.later_names_traced = true;
        rules.info_units = InfoUnits::by_version;
        rules.forms = FormRules{false, false, false, true, true, false, true};
        rules.children = ChildWalk::tree;
        rules.entries.scope_reset_at_subprogram = true;
        rules.entries.members_always_written = true;
        rules.entries.origins_followed = true;
        rules.entries.unlocated_declarations_dropped = true;
        rules.entries.subranges_counted_at_end = true;
        rules.entries.enumerations_typed = true;
        rules.entries.void_pointers = true;
        rules.entries.data_bit_offsets = true;
        rules.entries.program_class_at_end = true;
        rules.entries.high_pc_offsets = true;
        rules.entries.constant_member_offsets = true;
        rules.entries.cfa_frame_base = true;
        rules.entries.data4_lists_before_version_4 = true;
        rules.entries.keep_unlocated = true;
        rules.entries.full_table_ends_walk = true;
        rules.entries.childless_structures_empty = true;
        rules.later_operations = true;
        rules.location_lists = LocationLists::standard;
        rules.lines = LineRules{LineUnits::by_version,
                                SpecialOpcodes::from_header,
                                LineRows::file_1_first,
                                SetAddress::header_or_operand,
                                LineRecords::first_statement_every_line,
                                true,
                                12,
                                true};
        return rules;
    }
};

}  // namespace kestrix::elf
