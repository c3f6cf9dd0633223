/*
 * Appends each opcode's bytes to `program` as soon as it is called; only build() lays out the
 * header. build() writes the fields that follow the prologue length into a separate writer first,
 * so that both lengths can be computed from finished sizes. It then puts the unit length, version,
 * version 5 sizes and prologue length in front of them. Every fixed-size number goes through
 * number(), so its byte order is whatever `little_endian` holds at the moment of the call.
 */
#include "support/line_program_builder.h"

namespace kestrix::testing {

LineUnitBuilder& LineUnitBuilder::file(const std::string& name, std::uint32_t directory, std::uint32_t time,
                                       std::uint32_t length) {
    // Entries are kept in the order added and are written only by build() for versions below 5.
    files.push_back(LineFileSpec{name, directory, time, length});
    return *this;
}

LineUnitBuilder& LineUnitBuilder::copy() {
    program.u8(1);
    return *this;
}

LineUnitBuilder& LineUnitBuilder::advance_pc(std::uint64_t n) {
    program.u8(2).uleb(n);
    return *this;
}

LineUnitBuilder& LineUnitBuilder::advance_line(std::int64_t n) {
    program.u8(3).sleb(n);
    return *this;
}

LineUnitBuilder& LineUnitBuilder::set_file(std::uint64_t n) {
    program.u8(4).uleb(n);
    return *this;
}

LineUnitBuilder& LineUnitBuilder::set_column(std::uint64_t n) {
    program.u8(5).uleb(n);
    return *this;
}

LineUnitBuilder& LineUnitBuilder::negate_stmt() {
    program.u8(6);
    return *this;
}

LineUnitBuilder& LineUnitBuilder::set_basic_block() {
    program.u8(7);
    return *this;
}

LineUnitBuilder& LineUnitBuilder::const_add_pc() {
    program.u8(8);
    return *this;
}

// Unlike the LEB128 operands of the other standard opcodes, the operand is a fixed two-byte number
// in the unit's byte order: 0x6E big-endian is 00 6E.
LineUnitBuilder& LineUnitBuilder::fixed_advance_pc(std::uint16_t n) {
    program.u8(9);
    number(program, n, 2);
    return *this;
}

LineUnitBuilder& LineUnitBuilder::special(std::uint8_t opcode) {
    // The byte is written unchanged, so a value below opcode_base yields a standard opcode instead
    // of a special one.
    program.u8(opcode);
    return *this;
}

LineUnitBuilder& LineUnitBuilder::extended(std::uint8_t sub_opcode, const std::vector<std::uint8_t>& operands) {
    // The length counts the sub-opcode as well as the operands. set_address with a 4-byte address
    // gives 00 05 02 followed by the four address bytes.
    program.u8(0).uleb(operands.size() + 1).u8(sub_opcode).append(operands);
    return *this;
}

LineUnitBuilder& LineUnitBuilder::end_sequence() { return extended(1, {}); }

LineUnitBuilder& LineUnitBuilder::set_address(std::uint64_t address, std::size_t size) {
    ByteWriter operand;
    // The operand width is the caller's `size`, not address_size, so a test can write addresses of
    // any width.
    number(operand, address, size);
    return extended(2, operand.bytes);
}

LineUnitBuilder& LineUnitBuilder::define_file(const std::string& name, std::uint32_t directory,
                                              std::uint32_t time, std::uint32_t length) {
    ByteWriter operands;
    operands.cstring(name).uleb(directory).uleb(time).uleb(length);
    return extended(3, operands.bytes);
}

LineUnitBuilder& LineUnitBuilder::set_discriminator(std::uint64_t n) {
    ByteWriter operand;
    operand.uleb(n);
    return extended(4, operand.bytes);
}

void LineUnitBuilder::number(ByteWriter& w, std::uint64_t value, std::size_t size) const {
    // The little-endian loop writes the lowest byte first and keeps only the low `size` bytes:
    // 0x1234 with size 2 becomes 34 12.
    if (!little_endian) {
        w.be(value, size);
        return;
    }
    for (std::size_t i = 0; i < size; ++i) w.u8(static_cast<std::uint8_t>(value >> (8 * i)));
}

LineUnitBuilder& LineUnitBuilder::raw(const std::vector<std::uint8_t>& bytes) {
    program.append(bytes);
    return *this;
}

std::vector<std::uint8_t> LineUnitBuilder::build() const {
    ByteWriter prologue;  // from minimum_instruction_length to the end of the file table
    prologue.u8(minimum_instruction_length);
    // This field exists only from version 4 on, which is why versions 2 and 3 share one layout.
    if (version >= 4) prologue.u8(maximum_operations_per_instruction);
    // line_base is stored as its two's complement byte, so the default -1 becomes 0xFF.
    prologue.u8(default_is_stmt).u8(static_cast<std::uint8_t>(line_base));
    // standard_opcode_lengths is written as it is; the defaults pair nine lengths, one per opcode
    // 1 to 9, with opcode_base 10.
    prologue.u8(line_range).u8(opcode_base).append(standard_opcode_lengths);
    if (version >= 5) {
        // Format counts are single bytes while entry counts are LEB128; the entries are
        // pre-encoded bytes appended unchanged.
        prologue.u8(static_cast<std::uint8_t>(directory_format.size()));
        for (const auto& [content, form] : directory_format) prologue.uleb(content).uleb(form);
        prologue.uleb(directory_count).append(directory_entries.bytes);
        prologue.u8(static_cast<std::uint8_t>(file_format.size()));
        for (const auto& [content, form] : file_format) prologue.uleb(content).uleb(form);
        prologue.uleb(file_count).append(file_entries.bytes);
    }
    if (version < 5) {
        for (const std::string& directory : include_directories) prologue.cstring(directory);
        // Each list ends with a zero byte, so with no directories and no files the two terminators
        // are all the tables contain.
        prologue.u8(0);
        for (const LineFileSpec& f : files) {
            prologue.cstring(f.name);
            // In the byte form each field keeps only its low 8 bits, so a directory index of 256
            // is written as 0.
            if (leb128_file_fields)
                prologue.uleb(f.directory).uleb(f.time).uleb(f.length);
            else
                prologue.u8(static_cast<std::uint8_t>(f.directory))
                    .u8(static_cast<std::uint8_t>(f.time))
                    .u8(static_cast<std::uint8_t>(f.length));
        }
        prologue.u8(0);
    }

    ByteWriter unit;
    const std::size_t sizes = version >= 5 ? 2 : 0;  // address_size, segment_selector_size
    // The unit length excludes its own four bytes: it counts the two-byte version, the two version
    // 5 size bytes, the four-byte prologue length, the prologue and the program. Take a version 2
    // unit with the defaults, no directories or files and a one-byte program: its prologue is 5 +
    // 9 + 2 = 16 bytes, giving 2 + 0 + 4 + 16 + 1 = 23.
    const std::size_t after_length = 2 + sizes + 4 + prologue.size() + program.size();
    number(unit, total_length.value_or(static_cast<std::uint32_t>(after_length)), 4);
    number(unit, version, 2);
    if (version >= 5) unit.u8(address_size).u8(segment_selector_size);
    // Overrides are written as given, so a test can make either length disagree with the bytes
    // that follow.
    number(unit, prologue_length.value_or(static_cast<std::uint32_t>(prologue.size())), 4);
    unit.append(prologue.bytes).append(program.bytes);
    return unit.bytes;
}

}  // namespace kestrix::testing
