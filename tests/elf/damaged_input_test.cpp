// Damaged ELF inputs: every prefix of a valid file and byte changes inside
// it. The readers must stay inside the input (checked under the sanitizers),
// end, and count exactly the line records they write.
#include <gtest/gtest.h>

#include <random>

#include "elf/line/debug_line.h"
#include "elf/container/elf_sections.h"
#include "support/elf_builder.h"
#include "support/elf_run.h"
#include "support/line_program_builder.h"

namespace kestrix::elf {
namespace {

using testing::ByteWriter;
using testing::ElfBuilder;
using testing::ElfRun;
using testing::LineUnitBuilder;

// Builds an ELF image with a .debug_info header of address size 4 and a .debug_line holding two
// units that run the same program: one as built, and one with opcode_base 13, twelve standard
// opcode lengths and file fields in LEB128.
std::vector<std::uint8_t> sample_elf() {
    LineUnitBuilder u;
    u.include_directories = {"inc"};
    u.file("main.c").file("util.h", 1, 2, 3);
    u.set_address(0x1000).set_file(1).advance_line(9).copy().advance_pc(3).special(0x12).const_add_pc();
    u.fixed_advance_pc(0x10).advance_line(-3).copy().define_file("gen.c").set_file(3).special(0x1F);
    u.extended(0x80, {0xAA}).end_sequence();
    LineUnitBuilder wide = u;
    wide.opcode_base = 13;
    wide.standard_opcode_lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
    wide.leb128_file_fields = true;
    ByteWriter lines;
    lines.append(u.build()).append(wide.build());
    ByteWriter info;
    info.be32(7).be16(2).be32(0).u8(4);
    ElfBuilder b;
    b.add_section(".debug_info", info.bytes);
    b.add_section(".debug_line", lines.bytes);
    return b.build();
}

std::uint32_t records_in(const std::string& text) {
    std::uint32_t n = 0;
    // Counts records as lines starting with "+0x": each hit right after a newline, plus one if the
    // text itself starts with it.
    for (std::size_t at = text.find("\n+0x"); at != std::string::npos; at = text.find("\n+0x", at + 1)) ++n;
    return n + (text.rfind("+0x", 0) == 0 ? 1 : 0);
}

void convert_in_memory(const std::vector<std::uint8_t>& input, bool tracing) {
    ElfRun r(input, tracing);
    r.read_sections();
    read_debug_line(r.elf);
    // Return values are ignored, since damaged input may fail anywhere, but the count of written
    // records must still equal line_count.
    EXPECT_EQ(r.run.line_count, records_in(r.line_text()));
}

TEST(DamagedElfInput, EveryPrefixOfAValidFile) {
    const std::vector<std::uint8_t> whole = sample_elf();
    {
        ElfRun r(whole);
        r.read_sections();
        EXPECT_TRUE(read_debug_line(r.elf));
        EXPECT_EQ(r.run.line_count, 7u);  // the whole file gives all its rows: 4 + 3
    }
    // Every length from 4 bytes up to one short of the whole file is tried; tracing alternates by
    // parity so both paths run.
    for (std::size_t size = 4; size < whole.size(); ++size) {
        std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        convert_in_memory(prefix, size % 2 == 0);
    }
}

TEST(DamagedElfInput, ChangedBytes) {
    const std::vector<std::uint8_t> whole = sample_elf();
    // A fixed seed keeps the 3000 rounds the same on every run.
    std::mt19937 random(2024);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> input = whole;
        for (int changes = 1 + static_cast<int>(random() % 6); changes > 0; --changes) {
            // Positions start at 4, so the four-byte ELF magic is never changed.
            const std::size_t at = 4 + random() % (input.size() - 4);
            // Each change sets a random byte, flips one bit, or writes 0xFF or 0x00.
            switch (random() % 3) {
                case 0: input[at] = static_cast<std::uint8_t>(random()); break;
                case 1: input[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
                default: input[at] = (random() % 2) ? 0xFF : 0x00; break;
            }
        }
        convert_in_memory(input, round % 2 == 0);
    }
}

}  // namespace
}  // namespace kestrix::elf
