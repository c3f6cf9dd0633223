/*
 * Decodes one DWARF location operation at a cursor into a location_operation record, with an
 * optional trace text. The first byte picks the case: fixed-width operands go through
 * fixed_value_operation, LEB128 operands are read inline, and operand-free operations only get a
 * text. Register operations set a flag, and after the switch name_location_register appends the
 * register text, chosen by the file's e_machine, to the operation text. Operands are always read,
 * so the cursor moves past the whole operation whether or not a text is built. location_address
 * later reads an address back out of a record.
 */
#include "elf/location_op.h"

#include <cstdarg>
#include <string_view>

#include "driver/field_readers.h"
#include "driver/trace.h"
#include "elf/format_text.h"
#include "elf/leb128.h"
#include "elf/register_names.h"

namespace kestrix {

namespace {

// Trace texts of the operations without operands, padded to 24 characters
// as formats.
struct NamedOperation {
    // The format takes the code itself as its single %X argument.
    std::uint8_t code;
    const char* format;
};

constexpr NamedOperation plain_operations[] = {
    {0x06, "DW_OP_deref(0x%X)       "}, {0x12, "DW_OP_dup(0x%X)         "}, {0x13, "DW_OP_drop(0x%X)        "},
    {0x14, "DW_OP_over(0x%X)        "}, {0x16, "DW_OP_swap(0x%X)        "}, {0x17, "DW_OP_rot(0x%X)         "},
    {0x18, "DW_OP_xderef(0x%X)      "}, {0x19, "DW_OP_abs(0x%X)         "}, {0x1A, "DW_OP_and(0x%X)         "},
    {0x1B, "DW_OP_div(0x%X)         "}, {0x1C, "DW_OP_minus(0x%X)       "}, {0x1D, "DW_OP_mod(0x%X)         "},
    {0x1E, "DW_OP_mul(0x%X)         "}, {0x1F, "DW_OP_neg(0x%X)         "}, {0x20, "DW_OP_not(0x%X)         "},
    {0x21, "DW_OP_or(0x%X)          "}, {0x22, "DW_OP_plus(0x%X)        "}, {0x24, "DW_OP_shl(0x%X)         "},
    {0x25, "DW_OP_shr(0x%X)         "}, {0x26, "DW_OP_shra(0x%X)        "}, {0x27, "DW_OP_xor(0x%X)         "},
    {0x29, "DW_OP_eq(0x%X)          "}, {0x2A, "DW_OP_ge(0x%X)          "}, {0x2B, "DW_OP_gt(0x%X)          "},
    {0x2C, "DW_OP_le(0x%X)          "}, {0x2D, "DW_OP_lt(0x%X)          "}, {0x2E, "DW_OP_ne(0x%X)          "},
    {0x96, "DW_OP_nop(0x%X)         "},
};

constexpr std::size_t operation_text_width = 24;

// Replaces the trace text, when one is wanted, with the formatted text.
void show(std::string* text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Callers read their operands before calling this, so a null text skips only the formatting, never
// the cursor advance.
void show(std::string* text, const char* format, ...) {
    if (!text) return;
    va_list args;
    va_start(args, format);
    *text = format_text_va(format, args);
    va_end(args);
}

// Only the low 32 bits of the value are kept, and operand2 is left as it was. For example, a
// const8u of 0x100000002 stores 2.
void store_value(location_operation& record, std::uint8_t code, std::uint64_t value) {
    record.opcode = code;
    record.operand1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// An operation with a big-endian operand of `size` bytes, traced as its
// bytes in hexadecimal.
void fixed_value_operation(ByteCursor& cursor, location_operation& record, std::uint8_t code, std::uint32_t size,
                           const char* format, std::string* text) {
    // The hex text is rendered from a copy of the cursor, so the same bytes are still there for
    // the read below.
    if (text) {
        std::string hex;
        ByteCursor shown = cursor;
        render_hex_bytes(hex, shown, static_cast<std::uint8_t>(size));
        *text = format_text(format, code, hex.c_str());
    }
    std::uint64_t value = 0;
    // The value is read into 64 bits so that const8 operands fit before store_value truncates
    // them.
    read_be_field(cursor, value, static_cast<std::uint16_t>(size));
    store_value(record, code, value);
}

// Unlike store_value, this writes all three fields, so no earlier operand2 survives a register
// operation.
void set_register_operation(location_operation& record, std::uint8_t code, std::int32_t operand1,
                            std::int32_t operand2) {
    record.opcode = code;
    record.operand1 = operand1;
    record.operand2 = operand2;
}

// The text of an operation without operands; the lit operations are
// DW_OP_lit0 to DW_OP_lit31.
std::string plain_operation_text(std::uint8_t code) {
    // Codes 0x30 to 0x4F are the 32 literals. For example, 0x35 gives "DW_OP_lit5(0x35)", which is
    // then padded to 24 characters.
    if (code >= 0x30 && code <= 0x4F) {
        // "DW_OP_lit<n>(0x%X)" padded to 24; the code always has two digits
        // here, so the text is as wide as its format.
        std::string text = format_text("DW_OP_lit%d(0x%X)", code - 0x30, code);
        if (text.size() < operation_text_width) text.resize(operation_text_width, ' ');
        return text;
    }
    for (const NamedOperation& op : plain_operations)
        if (op.code == code) return format_text(op.format, code);
    // The two adjacent literals join into one format for any code not known here.
    return format_text("DW_OP_??????" "(0x%X)      ", code);
}

}  // namespace

void decode_location_op(const ElfState& elf, ByteCursor& cursor, location_operation& record, std::string* text) {
    // After an exhausted cursor this reads zero, and code 0 falls to the default branch as an
    // unknown operation.
    const std::uint8_t code = cursor.u8();
    bool names_register = false;
    switch (code) {
        case 0x03:
            // The address operand is as wide as the file's address size and is traced as raw hex
            // bytes.
            fixed_value_operation(cursor, record, code, elf.address_size, "DW_OP_addr(0x%X)[%s]    ", text);
            break;
        case 0x08: fixed_value_operation(cursor, record, code, 1, "DW_OP_const1u(0x%X)[%s] ", text); break;
        case 0x09: fixed_value_operation(cursor, record, code, 1, "DW_OP_const1s(0x%X)[%s] ", text); break;
        case 0x0A: fixed_value_operation(cursor, record, code, 2, "DW_OP_const2u(0x%X)[%s] ", text); break;
        case 0x0B: fixed_value_operation(cursor, record, code, 2, "DW_OP_const2s(0x%X)[%s] ", text); break;
        case 0x0C: fixed_value_operation(cursor, record, code, 4, "DW_OP_const4u(0x%X)[%s] ", text); break;
        case 0x0D: fixed_value_operation(cursor, record, code, 4, "DW_OP_const4s(0x%X)[%s] ", text); break;
        case 0x0E: fixed_value_operation(cursor, record, code, 8, "DW_OP_const8u(0x%X)[%s] ", text); break;
        case 0x0F: fixed_value_operation(cursor, record, code, 8, "DW_OP_const8s(0x%X)[%s] ", text); break;
        case 0x15: fixed_value_operation(cursor, record, code, 1, "DW_OP_pick(0x%X)[%s]    ", text); break;
        case 0x28: fixed_value_operation(cursor, record, code, 2, "DW_OP_bra(0x%X)[%s]     ", text); break;
        case 0x2F: fixed_value_operation(cursor, record, code, 2, "DW_OP_skip(0x%X)[%s]    ", text); break;
        case 0x10: {
            const std::uint32_t number = read_uleb128(cursor);
            store_value(record, code, number);
            show(text, "DW_OP_constu(0x%X)[0x%X]  ", code, number);
            break;
        }
        case 0x11: {
            // A negative value is stored as its two's-complement bits, so -1 leaves operand1 at -1
            // and traces as 0xFFFFFFFF.
            const std::int32_t number = read_sleb128(cursor);
            store_value(record, code, static_cast<std::uint32_t>(number));
            show(text, "DW_OP_consts(0x%X)[0x%X]  ", code, static_cast<unsigned>(number));
            break;
        }
        case DW_OP_plus_uconst: {
            const std::uint32_t number = read_uleb128(cursor);
            store_value(record, code, number);
            show(text, "DW_OP_plus_uconst(0x%X)[0x%X] ", code, number);
            break;
        }
        case DW_OP_regx: {
            const std::uint32_t reg = read_uleb128(cursor);
            set_register_operation(record, code, static_cast<std::int32_t>(reg), 0);
            // The register number is not part of this text; the register name appended after the
            // switch shows it.
            show(text, "DW_OP_regx(0x%X)        ", code);
            names_register = true;
            break;
        }
        case DW_OP_fbreg: {
            const std::int32_t offset = read_sleb128(cursor);
            set_register_operation(record, code, offset, 0);
            // Unlike the other operations, this text shows the offset in decimal and omits the
            // code.
            show(text, "DW_OP_fbreg(%d)       ", offset);
            names_register = true;
            break;
        }
        case DW_OP_bregx: {
            const std::uint32_t reg = read_uleb128(cursor);
            const std::int32_t offset = read_sleb128(cursor);
            set_register_operation(record, code, static_cast<std::int32_t>(reg), offset);
            show(text, "DW_OP_bregx(0x%X)[%d][%d] ", code, static_cast<int>(reg), offset);
            names_register = true;
            break;
        }
        case 0x93: {
            const std::uint32_t size = read_uleb128(cursor);
            set_register_operation(record, code, static_cast<std::int32_t>(size), 0);
            show(text, "DW_OP_piece(0x%X)[%d]   ", code, static_cast<int>(size));
            break;
        }
        case 0x94:
        case 0x95: {
            const std::uint8_t size = cursor.u8();
            record.opcode = code;
            // Only the low 16 bits are replaced. For example, an operand1 of 0x00120034 and a size
            // of 4 become 0x00120004, and operand2 keeps its value.
            record.operand1 = static_cast<std::int32_t>((static_cast<std::uint32_t>(record.operand1) & 0xFFFF0000u) | size);
            show(text, code == 0x94 ? "DW_OP_deref_size(0x%X)[0x%X] " : "DW_OP_xderef_size(0x%X)[0x%X] ", code,
                               size);
            break;
        }
        default:
            if (code >= DW_OP_reg0 && code <= DW_OP_reg31) {
                // The register number is implied by the opcode, so operand1 is zeroed, and
                // name_reg_op recovers the number from the opcode.
                set_register_operation(record, code, 0, 0);
                show(text, "DW_OP_regn(0x%X)        ", code);
                names_register = true;
            } else if (code >= DW_OP_breg0 && code <= DW_OP_breg31) {
                const std::int32_t offset = read_sleb128(cursor);
                set_register_operation(record, code, offset, 0);
                show(text, "DW_OP_bregn(0x%X)[%d]   ", code, offset);
                names_register = true;
            } else if (text) {
                *text = plain_operation_text(code);
            }
            break;
    }
    // The register text comes after the operation text. When the namer has no name, the operation
    // text stands alone.
    if (names_register && text)
        *text += name_location_register(elf.header.e_machine, record.opcode, record.operand1, record.operand2);
}

std::uint32_t location_address(const ElfState& elf, const location_operation& record) {
    // operand1 holds the low 32 bits of the address. With 2-byte addresses only 16 of them count,
    // so 0x12345678 gives 0x5678.
    const std::uint32_t view = static_cast<std::uint32_t>(record.operand1);
    return elf.address_size == 2 ? (view & 0xFFFF) : view;
}

}  // namespace kestrix
