/*
 * Decodes one DWARF location-expression operation at the cursor, leaving its code and operands in
 * the record that the entries of a list share, and, when a text is asked for, replacing that text
 * with the operation's trace. With ReadingRules::later_operations on, later_operation gets the
 * first chance at a code. Any code it declines is looked up in a 256-entry table built at compile
 * time, whose operand kind says how many bytes to read and which record fields to set.
 * Register-naming kinds then get the register's name appended to the trace. location_address later
 * reads the record's first operand back as an address.
 */
#include "elf/location/location_op.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <string_view>

#include "driver/field_readers.h"
#include "driver/trace.h"
#include "elf/dwarf/dwarf_sections.h"
#include "elf/format_text.h"
#include "elf/dwarf/leb128.h"
#include "elf/location/register_names.h"

namespace kestrix::elf {

namespace {

// Width of the padded operation texts: with a two-digit code, "DW_OP_deref(0x%X)" prints as 17
// characters and the format's seven blanks bring it to 24; lit texts are padded to the same width
// by hand.
constexpr std::size_t operation_text_width = 24;

// Replaces the trace text, when one is wanted, with the formatted text.
void show(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A null text means no trace is wanted, and nothing is formatted. Otherwise the text is
// overwritten, not appended to, so each call leaves the text of one operation only.
void show(std::string* text, const char* format, ...) {
    if (!text) return;
    va_list args;
    va_start(args, format);
    *text = format_text_va(format, args);
    va_end(args);
}

// Only the low 32 bits are kept, reinterpreted as signed: an 8-byte constant 0x100000005 leaves
// operand1 at 5. operand2 is not touched and keeps whatever an earlier operation left there.
void store_value(location_operation& record, std::uint8_t code, std::uint64_t value) {
    record.opcode = code;
    record.operand1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// An operation with a big-endian operand of `size` bytes, traced as its
// bytes in hexadecimal.
void fixed_value_operation(ByteCursor& cursor, location_operation& record, std::uint8_t code, std::uint32_t size,
                           const char* format, std::string* text) {
    // The hex bytes are rendered from a copy of the cursor, so the real cursor still stands at the
    // operand when the value is read below.
    if (text) {
        std::string hex;
        ByteCursor shown = cursor;
        render_hex_bytes(hex, shown, static_cast<std::uint8_t>(size));
        *text = format_text(format, code, hex.c_str());
    }
    // Sizes outside 1 to 8 take the big-endian reader whatever the file's byte order, so that path
    // also covers a unit address size of 0.
    std::uint64_t value = 0;
    // A little-endian file (ReadingRules::little_endian_files) holds its
    // operands in its own order; the cursor knows it.
    if (cursor.byte_order() == ByteOrder::little && size >= 1 && size <= 8)
        value = cursor.number(size);
    else
        read_be_field(cursor, value, static_cast<std::uint16_t>(size));
    store_value(record, code, value);
}

// The operations of DWARF 3 to 5 (ReadingRules::later_operations), with
// their operands read at their sizes so that the operations after them
// are read where they begin. DW_OP_addrx and DW_OP_constx are resolved
// through ".debug_addr" and leave the record as DW_OP_addr would. False for
// any other code.
bool later_operation(const ElfState& elf, const UnitEncoding& unit, ByteCursor& cursor, std::uint8_t code,
                     location_operation& record,
                        std::string* text) {
    // Apart from DW_OP_addrx and DW_OP_constx, none of these cases writes the record: their
    // operands are read or skipped only to reach the next operation, and the record keeps what the
    // previous operation left.
    switch (code) {
        case DW_OP_addrx:
        case DW_OP_constx: {
            // The index counts entries of address_size bytes from the unit's base in
            // ".debug_addr"; a failed lookup records 0.
            const std::uint64_t index = read_uleb128_64(cursor);
            const Lookup found = entry_at(elf.file, DebugSection::addr, unit.bases.addr, index, unit.address_size);
            const std::uint64_t value = found.ok() ? found.value : 0;
            store_value(record, code == DW_OP_addrx ? DW_OP_addr : DW_OP_constu, value);
            // The trace shows the code and the resolved value, not the index that was read.
            show(text, code == DW_OP_addrx ? "DW_OP_addrx(0x%X)[0x%X]   " : "DW_OP_constx(0x%X)[0x%X]  ", code,
                 static_cast<unsigned>(value));
            return true;
        }
        case DW_OP_call_frame_cfa: show(text, "DW_OP_call_frame_cfa(0x%X) ", code); return true;
        case DW_OP_stack_value: show(text, "DW_OP_stack_value(0x%X) ", code); return true;
        case DW_OP_push_object_address: show(text, "DW_OP_push_object_address(0x%X) ", code); return true;
        case DW_OP_form_tls_address: show(text, "DW_OP_form_tls_address(0x%X) ", code); return true;
        case DW_OP_call2: cursor.skip(2); show(text, "DW_OP_call2(0x%X)       ", code); return true;
        case DW_OP_call4: cursor.skip(4); show(text, "DW_OP_call4(0x%X)       ", code); return true;
        case DW_OP_call_ref: cursor.skip(unit.offset_size); show(text, "DW_OP_call_ref(0x%X)    ", code); return true;
        case DW_OP_bit_piece:
            read_uleb128_64(cursor);
            read_uleb128_64(cursor);
            show(text, "DW_OP_bit_piece(0x%X)   ", code);
            return true;
        case DW_OP_implicit_value:
            // The length is capped at one more than the bytes left, so the cast to size_t cannot
            // shrink a huge 64-bit length, and a length past the window still asks for more than
            // remains.
            cursor.skip(static_cast<std::size_t>(std::min<std::uint64_t>(read_uleb128_64(cursor), cursor.remaining() + 1)));
            show(text, "DW_OP_implicit_value(0x%X) ", code);
            return true;
        // The nested expression is passed over, not decoded, so its operations leave no mark on
        // the record or the trace.
        case DW_OP_entry_value:
        case DW_OP_GNU_entry_value:
            cursor.skip(static_cast<std::size_t>(std::min<std::uint64_t>(read_uleb128_64(cursor), cursor.remaining() + 1)));
            show(text, "DW_OP_entry_value(0x%X) ", code);
            return true;
        case DW_OP_implicit_pointer:
            cursor.skip(unit.offset_size);
            read_sleb128_64(cursor);
            show(text, "DW_OP_implicit_pointer(0x%X) ", code);
            return true;
        // DW_OP_reinterpret shares this case and is traced under DW_OP_convert's name.
        case DW_OP_convert:
        case DW_OP_reinterpret:
            read_uleb128_64(cursor);
            show(text, "DW_OP_convert(0x%X)     ", code);
            return true;
        case DW_OP_regval_type:
            read_uleb128_64(cursor);
            read_uleb128_64(cursor);
            show(text, "DW_OP_regval_type(0x%X) ", code);
            return true;
        // A one-byte size, then an unsigned LEB128 operand; DW_OP_xderef_type is traced under
        // DW_OP_deref_type's name.
        case DW_OP_deref_type:
        case DW_OP_xderef_type:
            cursor.u8();
            read_uleb128_64(cursor);
            show(text, "DW_OP_deref_type(0x%X)  ", code);
            return true;
        // An unsigned LEB128 operand, then a length byte giving how many constant bytes follow;
        // those bytes are skipped.
        case DW_OP_const_type: {
            read_uleb128_64(cursor);
            const std::uint8_t size = cursor.u8();
            cursor.skip(size);
            show(text, "DW_OP_const_type(0x%X)  ", code);
            return true;
        }
        // Declining lets decode_location_op fall through to the table, so a code not handled here
        // still decodes as the table describes it.
        default: return false;
    }
}

// Unlike store_value, this sets both operands, so operand2 is cleared to 0 wherever a register
// kind passes no second value.
void set_register_operation(location_operation& record, std::uint8_t code, std::int32_t operand1,
                            std::int32_t operand2) {
    record.opcode = code;
    record.operand1 = operand1;
    record.operand2 = operand2;
}

// What follows an operation's code, and so how it is read, recorded and
// traced.
enum class Operand : std::uint8_t {
    none,             // no operand: the trace names the operation only
    fixed,            // a big-endian value of `size` bytes (0: the address size)
    unsigned_value,   // an unsigned LEB128 value
    signed_value,     // a signed LEB128 value
    reg,              // none; the code names the register (DW_OP_reg<n>)
    reg_offset,       // a signed LEB128 offset from the register the code names
    frame_offset,     // a signed LEB128 offset from the frame base
    reg_number,       // an unsigned LEB128 register number
    reg_number_offset,// an unsigned LEB128 register number and a signed offset
    piece_size,       // an unsigned LEB128 size
    size_byte,        // a one-byte size
};

// One operation: its operand kind and its trace format. Formats are padded
// as the trace shows them; those of operations without operands take the
// code once ("%X"), the others as their kind's case below says.
struct OperationSpec {
    Operand operand = Operand::none;
    std::uint8_t size = 0;  // Operand::fixed
    // Every code that is neither named nor in a register range keeps Operand::none and this
    // format. It reads no operand bytes and leaves the record as it was.
    const char* format = "DW_OP_??????" "(0x%X)      ";
};

struct NamedOperation {
    std::uint8_t code;
    OperationSpec spec;
};

// The order of the entries matters only for a repeated code, where the later entry wins because
// the table is filled from front to back.
constexpr NamedOperation named_operations[] = {
    {DW_OP_addr, {Operand::fixed, 0, "DW_OP_addr(0x%X)[%s]    "}},
    {DW_OP_deref, {Operand::none, 0, "DW_OP_deref(0x%X)       "}},
    {DW_OP_const1u, {Operand::fixed, 1, "DW_OP_const1u(0x%X)[%s] "}},
    {DW_OP_const1s, {Operand::fixed, 1, "DW_OP_const1s(0x%X)[%s] "}},
    {DW_OP_const2u, {Operand::fixed, 2, "DW_OP_const2u(0x%X)[%s] "}},
    {DW_OP_const2s, {Operand::fixed, 2, "DW_OP_const2s(0x%X)[%s] "}},
    {DW_OP_const4u, {Operand::fixed, 4, "DW_OP_const4u(0x%X)[%s] "}},
    {DW_OP_const4s, {Operand::fixed, 4, "DW_OP_const4s(0x%X)[%s] "}},
    {DW_OP_const8u, {Operand::fixed, 8, "DW_OP_const8u(0x%X)[%s] "}},
    {DW_OP_const8s, {Operand::fixed, 8, "DW_OP_const8s(0x%X)[%s] "}},
    {DW_OP_constu, {Operand::unsigned_value, 0, "DW_OP_constu(0x%X)[0x%X]  "}},
    {DW_OP_consts, {Operand::signed_value, 0, "DW_OP_consts(0x%X)[0x%X]  "}},
    {DW_OP_dup, {Operand::none, 0, "DW_OP_dup(0x%X)         "}},
    {DW_OP_drop, {Operand::none, 0, "DW_OP_drop(0x%X)        "}},
    {DW_OP_over, {Operand::none, 0, "DW_OP_over(0x%X)        "}},
    {DW_OP_pick, {Operand::fixed, 1, "DW_OP_pick(0x%X)[%s]    "}},
    {DW_OP_swap, {Operand::none, 0, "DW_OP_swap(0x%X)        "}},
    {DW_OP_rot, {Operand::none, 0, "DW_OP_rot(0x%X)         "}},
    {DW_OP_xderef, {Operand::none, 0, "DW_OP_xderef(0x%X)      "}},
    {DW_OP_abs, {Operand::none, 0, "DW_OP_abs(0x%X)         "}},
    {DW_OP_and, {Operand::none, 0, "DW_OP_and(0x%X)         "}},
    {DW_OP_div, {Operand::none, 0, "DW_OP_div(0x%X)         "}},
    {DW_OP_minus, {Operand::none, 0, "DW_OP_minus(0x%X)       "}},
    {DW_OP_mod, {Operand::none, 0, "DW_OP_mod(0x%X)         "}},
    {DW_OP_mul, {Operand::none, 0, "DW_OP_mul(0x%X)         "}},
    {DW_OP_neg, {Operand::none, 0, "DW_OP_neg(0x%X)         "}},
    {DW_OP_not, {Operand::none, 0, "DW_OP_not(0x%X)         "}},
    {DW_OP_or, {Operand::none, 0, "DW_OP_or(0x%X)          "}},
    {DW_OP_plus, {Operand::none, 0, "DW_OP_plus(0x%X)        "}},
    {DW_OP_plus_uconst, {Operand::unsigned_value, 0, "DW_OP_plus_uconst(0x%X)[0x%X] "}},
    {DW_OP_shl, {Operand::none, 0, "DW_OP_shl(0x%X)         "}},
    {DW_OP_shr, {Operand::none, 0, "DW_OP_shr(0x%X)         "}},
    {DW_OP_shra, {Operand::none, 0, "DW_OP_shra(0x%X)        "}},
    {DW_OP_xor, {Operand::none, 0, "DW_OP_xor(0x%X)         "}},
    {DW_OP_bra, {Operand::fixed, 2, "DW_OP_bra(0x%X)[%s]     "}},
    {DW_OP_eq, {Operand::none, 0, "DW_OP_eq(0x%X)          "}},
    {DW_OP_ge, {Operand::none, 0, "DW_OP_ge(0x%X)          "}},
    {DW_OP_gt, {Operand::none, 0, "DW_OP_gt(0x%X)          "}},
    {DW_OP_le, {Operand::none, 0, "DW_OP_le(0x%X)          "}},
    {DW_OP_lt, {Operand::none, 0, "DW_OP_lt(0x%X)          "}},
    {DW_OP_ne, {Operand::none, 0, "DW_OP_ne(0x%X)          "}},
    {DW_OP_skip, {Operand::fixed, 2, "DW_OP_skip(0x%X)[%s]    "}},
    {DW_OP_regx, {Operand::reg_number, 0, "DW_OP_regx(0x%X)        "}},
    {DW_OP_fbreg, {Operand::frame_offset, 0, "DW_OP_fbreg(%d)       "}},
    {DW_OP_bregx, {Operand::reg_number_offset, 0, "DW_OP_bregx(0x%X)[%d][%d] "}},
    {DW_OP_piece, {Operand::piece_size, 0, "DW_OP_piece(0x%X)[%d]   "}},
    {DW_OP_deref_size, {Operand::size_byte, 0, "DW_OP_deref_size(0x%X)[0x%X] "}},
    {DW_OP_xderef_size, {Operand::size_byte, 0, "DW_OP_xderef_size(0x%X)[0x%X] "}},
    {DW_OP_nop, {Operand::none, 0, "DW_OP_nop(0x%X)         "}},
};

// Every code's operation, looked up by code: the named ones, the register
// ranges, and the rest (the lit operations among them) without operands.
constexpr std::array<OperationSpec, 256> operation_table() {
    // Value-initialisation gives every one of the 256 entries OperationSpec's defaults before any
    // range or name is filled in.
    std::array<OperationSpec, 256> table{};
    for (unsigned code = DW_OP_reg0; code <= DW_OP_reg31; ++code)
        table[code] = {Operand::reg, 0, "DW_OP_regn(0x%X)        "};
    for (unsigned code = DW_OP_breg0; code <= DW_OP_breg31; ++code)
        table[code] = {Operand::reg_offset, 0, "DW_OP_bregn(0x%X)[%d]   "};
    // The named operations are written last, so they replace a register-range entry if any code
    // falls in both.
    for (const NamedOperation& op : named_operations) table[op.code] = op.spec;
    return table;
}

// Built once at compile time, so looking up a code costs only one indexing step.
constexpr std::array<OperationSpec, 256> operations = operation_table();

// The text of an operation without operands; the lit operations are
// DW_OP_lit0 to DW_OP_lit31.
std::string plain_operation_text(std::uint8_t code, const char* format) {
    // The lit codes have no entry of their own and are told apart here. DW_OP_lit5 prints as
    // "DW_OP_lit5(0x35)", 16 characters, and is padded with eight blanks.
    if (code >= DW_OP_lit0 && code <= DW_OP_lit31) {
        // "DW_OP_lit<n>(0x%X)" padded to 24; the code always has two digits
        // here, so the text is as wide as its format.
        std::string text = format_text("DW_OP_lit%d(0x%X)", code - DW_OP_lit0, code);
        if (text.size() < operation_text_width) text.resize(operation_text_width, ' ');
        return text;
    }
    return format_text(format, code);
}

// These are the kinds whose trace gets a register name appended. piece_size and size_byte also set
// the record through set_register_operation but get no name.
bool names_register(Operand operand) {
    return operand == Operand::reg || operand == Operand::reg_offset || operand == Operand::frame_offset ||
           operand == Operand::reg_number || operand == Operand::reg_number_offset;
}

}  // namespace

void decode_location_op(const ElfState& elf, const UnitEncoding& unit, ByteCursor& cursor, location_operation& record,
                        std::string* text) {
    // The code byte is always taken first, so even an unknown code advances the cursor by one.
    const std::uint8_t code = cursor.u8();
    if (elf.rules.later_operations && later_operation(elf, unit, cursor, code, record, text)) return;
    const OperationSpec& op = operations[code];
    switch (op.operand) {
        case Operand::none:
            if (text) *text = plain_operation_text(code, op.format);
            break;
        case Operand::fixed: {
            // A size of 0 stands for the unit's address size: with a 4-byte address, DW_OP_addr
            // reads four bytes.
            const std::uint32_t size = op.size != 0 ? op.size : unit.address_size;
            fixed_value_operation(cursor, record, code, size, op.format, text);
            break;
        }
        case Operand::unsigned_value: {
            const std::uint32_t number = read_uleb128(cursor);
            store_value(record, code, number);
            show(text, op.format, code, number);
            break;
        }
        case Operand::signed_value: {
            const std::int32_t number = read_sleb128(cursor);
            store_value(record, code, static_cast<std::uint32_t>(number));
            // The trace shows the signed value as unsigned hexadecimal: -1 appears as 0xFFFFFFFF.
            show(text, op.format, code, static_cast<unsigned>(number));
            break;
        }
        case Operand::reg:
            // The register is the code itself, so both operands are recorded as 0.
            set_register_operation(record, code, 0, 0);
            show(text, op.format, code);
            break;
        case Operand::reg_offset: {
            const std::int32_t offset = read_sleb128(cursor);
            set_register_operation(record, code, offset, 0);
            show(text, op.format, code, offset);
            break;
        }
        case Operand::frame_offset: {
            const std::int32_t offset = read_sleb128(cursor);
            set_register_operation(record, code, offset, 0);
            // The format takes the offset alone and no code, so an offset of -8 traces as
            // "DW_OP_fbreg(-8)".
            show(text, op.format, offset);
            break;
        }
        case Operand::reg_number: {
            const std::uint32_t reg = read_uleb128(cursor);
            set_register_operation(record, code, static_cast<std::int32_t>(reg), 0);
            // The trace shows only the code; the register number reaches the text through the name
            // appended after the switch.
            show(text, op.format, code);
            break;
        }
        case Operand::reg_number_offset: {
            const std::uint32_t reg = read_uleb128(cursor);
            const std::int32_t offset = read_sleb128(cursor);
            set_register_operation(record, code, static_cast<std::int32_t>(reg), offset);
            show(text, op.format, code, static_cast<int>(reg), offset);
            break;
        }
        case Operand::piece_size: {
            const std::uint32_t size = read_uleb128(cursor);
            set_register_operation(record, code, static_cast<std::int32_t>(size), 0);
            show(text, op.format, code, static_cast<int>(size));
            break;
        }
        case Operand::size_byte: {
            const std::uint8_t size = cursor.u8();
            record.opcode = code;
            // Only the low 16 bits of operand1 take the size; the high half and operand2 stay. For
            // example, 0x12340056 with size 4 becomes 0x12340004.
            record.operand1 =
                static_cast<std::int32_t>((static_cast<std::uint32_t>(record.operand1) & 0xFFFF0000u) | size);
            show(text, op.format, code, size);
            break;
        }
    }
    // The name is built from the record as this operation has just left it, so it reflects the
    // code and operands stored above.
    if (names_register(op.operand) && text)
        *text += name_location_register(elf.file.register_machine, record.opcode, record.operand1, record.operand2);
}

// With a 2-byte address only the low half of the operand counts, so 0x12345678 gives 0x5678; every
// other address size gives all 32 bits.
std::uint32_t location_address(const UnitEncoding& unit, const location_operation& record) {
    const std::uint32_t view = static_cast<std::uint32_t>(record.operand1);
    return unit.address_size == 2 ? (view & 0xFFFF) : view;
}

}  // namespace kestrix::elf
