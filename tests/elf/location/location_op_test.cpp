/*
 * Checks that decode_location_op turns one DWARF location operation into display text, fills the
 * opcode and operand fields of a location_operation record, and moves the cursor past exactly the
 * bytes it read. Every case goes through decode, which reads from a fresh ElfRun with a chosen
 * register machine and address size. Varying these per case changes the register part of the text
 * and the width of DW_OP_addr.
 */
#include "elf/location/location_op.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/elf_run.h"

namespace kestrix::elf {
namespace {

using testing::ElfRun;

// Result of one decode: the text written, the record afterwards, and how many input bytes the
// cursor moved past.
struct Decoded {
    std::string text;
    location_operation record;
    std::size_t taken = 0;
};

// The record starts as a copy of start, so any field the operation does not write keeps start's
// value. taken is the cursor's position after decoding, which is the number of bytes consumed from
// the input's beginning.
Decoded decode(const std::vector<std::uint8_t>& bytes, location_operation start = {}, std::uint32_t e_machine = 42,
               std::uint32_t address_size = 4) {
    ElfRun r(bytes);
    r.file.register_machine = e_machine;  // the plain reading names registers by e_machine
    UnitEncoding unit;
    unit.address_size = static_cast<std::uint8_t>(address_size);
    ByteCursor cursor = cursor_over(r.elf.context.input);
    Decoded d;
    d.record = start;
    decode_location_op(r.elf, unit, cursor, d.record, &d.text);
    d.taken = cursor.position();
    return d;
}

struct OpCase {
    std::vector<std::uint8_t> bytes;
    std::string text;
    std::uint16_t opcode;
    std::int32_t operand1;
    std::int32_t operand2;
    std::size_t taken;
};

TEST(DecodeLocationOp, TextsRecordsAndOperandBytes) {
    // Record fields start as 0x11, 0x22, 0x33 so that untouched fields show.
    const location_operation start{0x11, 0x22, 0x33};
    // Operands are read high byte first, so DW_OP_addr's 00 00 12 34 gives 0x1234. DW_OP_const8u
    // keeps only the low 32 bits (0x05060708). DW_OP_constu's LEB128 80 01 is 0 + (1 << 7) = 128,
    // and consts 0x7E sign-extends to -2. Register operations also zero operand2. An unknown
    // opcode such as 0x97 takes one byte and leaves the byte after it unread.
    const OpCase cases[] = {
        {{0x03, 0x00, 0x00, 0x12, 0x34}, "DW_OP_addr(0x3)[00001234]    ", 0x03, 0x1234, 0x33, 5},
        {{0x08, 0xFE}, "DW_OP_const1u(0x8)[FE] ", 0x08, 0xFE, 0x33, 2},
        {{0x0A, 0x12, 0x34}, "DW_OP_const2u(0xA)[1234] ", 0x0A, 0x1234, 0x33, 3},
        {{0x0D, 0x80, 0x00, 0x00, 0x01}, "DW_OP_const4s(0xD)[80000001] ", 0x0D, static_cast<std::int32_t>(0x80000001), 0x33, 5},
        {{0x0E, 1, 2, 3, 4, 5, 6, 7, 8}, "DW_OP_const8u(0xE)[0102030405060708] ", 0x0E, 0x05060708, 0x33, 9},
        {{0x10, 0x80, 0x01}, "DW_OP_constu(0x10)[0x80]  ", 0x10, 128, 0x33, 3},
        {{0x11, 0x7E}, "DW_OP_consts(0x11)[0xFFFFFFFE]  ", 0x11, -2, 0x33, 2},
        {{0x15, 0x02}, "DW_OP_pick(0x15)[02]    ", 0x15, 2, 0x33, 2},
        {{0x23, 0x08}, "DW_OP_plus_uconst(0x23)[0x8] ", 0x23, 8, 0x33, 2},
        {{0x28, 0xFF, 0xFE}, "DW_OP_bra(0x28)[FFFE]     ", 0x28, 0xFFFE, 0x33, 3},
        {{0x2F, 0x00, 0x04}, "DW_OP_skip(0x2F)[0004]    ", 0x2F, 4, 0x33, 3},
        {{0x5E}, "DW_OP_regn(0x5E)        R14", 0x5E, 0, 0, 1},
        {{0x7F, 0x78}, "DW_OP_bregn(0x7F)[-8]   @(.-8+R15)", 0x7F, -8, 0, 2},
        {{0x90, 0x60}, "DW_OP_regx(0x90)        PR", 0x90, 96, 0, 2},
        {{0x91, 0x74}, "DW_OP_fbreg(-12)       @(.-12+FB)", 0x91, -12, 0, 2},
        {{0x92, 0x05, 0x08}, "DW_OP_bregx(0x92)[5][8] @(.8+R5)", 0x92, 5, 8, 3},
        {{0x93, 0x04}, "DW_OP_piece(0x93)[4]   ", 0x93, 4, 0, 2},
        // only the low 16 bits of operand1 take the size
        {{0x94, 0x02}, "DW_OP_deref_size(0x94)[0x2] ", 0x94, 0x02, 0x33, 2},
        {{0x95, 0x04}, "DW_OP_xderef_size(0x95)[0x4] ", 0x95, 0x04, 0x33, 2},
        // no operands: the record is left alone
        {{0x06}, "DW_OP_deref(0x6)       ", 0x11, 0x22, 0x33, 1},
        {{0x12}, "DW_OP_dup(0x12)         ", 0x11, 0x22, 0x33, 1},
        {{0x35}, "DW_OP_lit5(0x35)        ", 0x11, 0x22, 0x33, 1},
        {{0x4F}, "DW_OP_lit31(0x4F)       ", 0x11, 0x22, 0x33, 1},
        {{0x96}, "DW_OP_nop(0x96)         ", 0x11, 0x22, 0x33, 1},
        {{0x97, 0x01}, "DW_OP_??????" "(0x97)      ", 0x11, 0x22, 0x33, 1},
        {{0x00}, "DW_OP_??????" "(0x0)      ", 0x11, 0x22, 0x33, 1},
    };
    for (const OpCase& c : cases) {
        const Decoded d = decode(c.bytes, start);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.record.opcode, c.opcode) << c.text;
        EXPECT_EQ(d.record.operand1, c.operand1) << c.text;
        EXPECT_EQ(d.record.operand2, c.operand2) << c.text;
        EXPECT_EQ(d.taken, c.taken) << c.text;
    }
}

// deref_size writes its size into the low 16 bits of operand1 only. 0x12345678 with size 4 becomes
// 0x12340004, and operand2 stays 9.
TEST(DecodeLocationOp, DerefSizeKeepsTheHighHalfOfOperand1) {
    const Decoded d = decode({0x94, 0x04}, location_operation{0x7F, 0x12345678, 9});
    EXPECT_EQ(d.record.operand1, 0x12340004);
    EXPECT_EQ(d.record.operand2, 9);
}

// Machine 47 names register 2 ER2. On machine 46, a register with no name leaves the register part
// empty, but the mnemonic and operands are still written.
TEST(DecodeLocationOp, RegisterTextFollowsTheProcessorAndMayBeMissing) {
    EXPECT_EQ(decode({0x52}, {}, 47).text, "DW_OP_regn(0x52)        ER2");
    EXPECT_EQ(decode({0x90, 0x14}, {}, 46).text, "DW_OP_regx(0x90)        ");  // H8/300 has no register 20
    EXPECT_EQ(decode({0x92, 0x05, 0x08}, {}, 46).text, "DW_OP_bregx(0x92)[5][8] ");
}

// With address size 2, DW_OP_addr reads only 12 34 and leaves 0x99 unread, so taken is 3.
// location_address must read the record under the same size: 00 01 00 00 at size 4 gives 0x10000.
TEST(DecodeLocationOp, AddressesFollowTheAddressSize) {
    const Decoded two = decode({0x03, 0x12, 0x34, 0x99}, {}, 42, 2);
    EXPECT_EQ(two.text, "DW_OP_addr(0x3)[1234]    ");
    EXPECT_EQ(two.taken, 3u);
    UnitEncoding unit;
    unit.address_size = 2;
    EXPECT_EQ(location_address(unit, two.record), 0x1234u);
    unit.address_size = 4;
    EXPECT_EQ(location_address(unit, decode({0x03, 0x00, 0x01, 0x00, 0x00}).record), 0x10000u);
}

// An address cut off by the end shows only the bytes present, records 0, and stops at the input's
// end. A LEB128 whose last byte still has its continuation bit set likewise takes just the two
// bytes there.
TEST(DecodeLocationOp, OperandsCutOffByTheEndReadAsZero) {
    const Decoded d = decode({0x03, 0x12});
    EXPECT_EQ(d.text, "DW_OP_addr(0x3)[12]    ");
    EXPECT_EQ(d.record.operand1, 0);
    EXPECT_EQ(d.taken, 2u);
    const Decoded leb = decode({0x7F, 0x80});
    EXPECT_EQ(leb.taken, 2u);
}

}  // namespace
}  // namespace kestrix::elf
