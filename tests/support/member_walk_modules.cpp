/*
 * Writes two families of synthetic modules through one writer whose dialect picks the byte order,
 * DWARF version and attribute forms, so both dialects share one sequence of entries. The
 * constructor declares all five abbreviations and opens the compile unit. Calls to structure() and
 * member() then nest members under a structure until end_structure(), and variable() adds the
 * top-level variable. finish() closes the unit and hands the builder back. Structure sizes and
 * member offsets are computed so that each type packs its members without gaps.
 */
#include "support/member_walk_modules.h"

#include <string>
#include <string_view>

#include "elf/dwarf_codes.h"

using namespace kestrix::elf;  // DWARF codes by their names

namespace kestrix::testing {

namespace {

// Codes start at 1 because code 0 marks a null entry.
enum : std::uint32_t { W_UNIT = 1, W_BASE, W_STRUCT, W_MEMBER, W_VARIABLE };

// Every variable gets this address, as DW_OP_addr in both dialects.
constexpr std::uint32_t variable_address = 0x8000;
constexpr std::uint16_t machine_sh = 42;
constexpr std::uint16_t machine_arm = 40;

// Writes the entries of either dialect; member names, a few characters
// each, are inline in both (GCC writes short names so too).
struct WalkWriter {
    DwarfBuilder d;
    bool standard;

    explicit WalkWriter(WalkDialect dialect) : standard(dialect == WalkDialect::standard) {
        if (standard) {
            d.little_endian();
            d.version = 4;
        }
        // Member names use DW_FORM_string in both dialects (see the member abbreviation); all
        // other names follow name_form.
        const std::uint32_t name_form = standard ? DW_FORM_strp : DW_FORM_string;
        const std::uint32_t ref_form = standard ? DW_FORM_ref4 : DW_FORM_ref_addr;
        d.declare(W_UNIT, DW_TAG_compile_unit, true,
                  {{DW_AT_name, name_form}, {DW_AT_low_pc, DW_FORM_addr},
                   {DW_AT_high_pc, standard ? DW_FORM_data4 : DW_FORM_addr}});
        d.declare(W_BASE, DW_TAG_base_type, false,
                  {{DW_AT_name, name_form}, {DW_AT_byte_size, DW_FORM_data1}, {DW_AT_encoding, DW_FORM_data1}});
        d.declare(W_STRUCT, DW_TAG_structure_type, true, {{DW_AT_name, name_form}, {DW_AT_byte_size, DW_FORM_data4}});
        d.declare(W_MEMBER, DW_TAG_member, false,
                  {{DW_AT_name, DW_FORM_string}, {DW_AT_type, ref_form},
                   {DW_AT_data_member_location, standard ? DW_FORM_data4 : DW_FORM_block1}});
        d.declare(W_VARIABLE, DW_TAG_variable, false,
                  {{DW_AT_name, name_form}, {DW_AT_external, standard ? DW_FORM_flag_present : DW_FORM_flag},
                   {DW_AT_type, ref_form}, {DW_AT_location, standard ? DW_FORM_exprloc : DW_FORM_block1}});
        d.end_abbrevs();
        d.begin_unit();
        d.entry(W_UNIT);
        name("walk.c");
        d.addr(0x1000);
        // The standard high_pc is a length: low_pc 0x1000 plus 0x100 gives the same end, 0x1100,
        // that the plain dialect writes as an address.
        if (standard)
            d.data4(0x100);
        else
            d.addr(0x1100);
    }

    // name() and type() must write exactly the forms chosen in the constructor; any other form
    // would misalign every later attribute.
    void name(std::string_view text) {
        if (standard)
            d.strp(text);
        else
            d.string(text);
    }
    void type(std::size_t entry) {
        if (standard)
            d.ref4(entry);
        else
            d.ref(static_cast<std::uint32_t>(entry));
    }
    std::size_t base(std::string_view type_name, std::uint8_t size, std::uint8_t encoding) {
        // The offset is read before entry(), so it is the offset of the entry about to be written,
        // which later member() and variable() calls pass to type().
        const std::size_t at = d.entry_offset();
        d.entry(W_BASE);
        name(type_name);
        d.data1(size).data1(encoding);
        return at;
    }
    // A structure's entry; its members follow, then end_structure.
    std::size_t structure(std::string_view type_name, std::uint32_t size) {
        const std::size_t at = d.entry_offset();
        d.entry(W_STRUCT);
        name(type_name);
        d.data4(size);
        return at;
    }
    void member(std::string_view member_name, std::size_t member_type, std::uint32_t offset) {
        d.entry(W_MEMBER).string(member_name);
        type(member_type);
        // Plain offsets are DW_OP_plus_uconst blocks and standard ones four-byte constants, as
        // each abbreviation declares.
        if (standard)
            d.data4(offset);
        else
            d.block1(op_plus_uconst(offset));
    }
    void end_structure() { d.null_entry(); }
    void variable(std::string_view variable_name, std::size_t variable_type) {
        d.entry(W_VARIABLE);
        name(variable_name);
        // DW_FORM_flag_present carries no bytes, so only the plain dialect writes the external
        // flag; the write order follows the abbreviation: name, external, type, location.
        if (!standard) d.flag(1);
        type(variable_type);
        if (standard) {
            ByteWriter address;
            // The expression is built in a separate writer, so its byte order is set to
            // little-endian to match the standard dialect.
            address.little_endian = true;
            address.u8(DW_OP_addr).number(variable_address, 4);
            d.exprloc(address.bytes);
        } else {
            d.block1(op_addr(variable_address));
        }
    }
    DwarfBuilder finish() {
        // This null entry ends the compile unit's children; after the move the writer must not be
        // used again.
        d.null_entry();
        d.end_unit();
        return std::move(d);
    }
};

std::string numbered(char letter, unsigned n) {
    // numbered('m', 12) gives "m12".
    std::string name(1, letter);
    name += std::to_string(n);
    return name;
}

}  // namespace

DwarfBuilder wide_structure_module(WalkDialect dialect, unsigned members) {
    WalkWriter w(dialect);
    const std::size_t type_int = w.base("int", 4, DW_ATE_signed);
    // With n members, ints holds n four-byte ints at 4*i and wide holds n copies of ints at 4*n*m.
    // For n = 3, ints is 12 bytes and wide is 36 bytes with members at 0, 12 and 24. The sizes are
    // unsigned 32-bit products, so 4*n*n fits only up to n = 32767 (4,294,705,156 bytes).
    const std::size_t ints = w.structure("ints", 4 * members);
    for (unsigned i = 0; i < members; ++i) w.member(numbered('i', i), type_int, 4 * i);
    w.end_structure();
    const std::size_t wide = w.structure("wide", 4 * members * members);
    for (unsigned m = 0; m < members; ++m) w.member(numbered('m', m), ints, 4 * members * m);
    w.end_structure();
    w.variable("v", wide);
    return w.finish();
}

DwarfBuilder structure_chain_module(WalkDialect dialect, unsigned levels) {
    WalkWriter w(dialect);
    std::size_t previous = w.base("unsigned char", 1, DW_ATE_unsigned_char);
    std::uint32_t previous_size = 1;
    for (unsigned k = 1; k <= levels; ++k) {
        // Each level is twice the size of the one below, with lo at 0 and hi at the lower size. A1
        // is 2 bytes with hi at 1 and A2 is 4 bytes with hi at 2, so A<k> is 2^k bytes.
        // previous_size is 32-bit, so the sizes fit only up to 31 levels.
        const std::size_t here = w.structure(numbered('A', k), 2 * previous_size);
        w.member("lo", previous, 0);
        w.member("hi", previous, previous_size);
        w.end_structure();
        previous = here;
        previous_size *= 2;
    }
    w.variable("chain", previous);
    return w.finish();
}

std::vector<std::uint8_t> member_walk_elf(const DwarfBuilder& d, WalkDialect dialect) {
    // The machine number is chosen by dialect: machine_arm for standard, machine_sh for plain.
    return d.build_elf(dialect == WalkDialect::standard ? machine_arm : machine_sh);
}

}  // namespace kestrix::testing
