#include "output/line_slots.h"

#include <gtest/gtest.h>

#include <memory>

#include "output/output_files.h"

namespace kestrix {
namespace {

struct SlotsFixture : ::testing::Test {
    std::unique_ptr<LineSlots> slots = std::make_unique<LineSlots>();
    OutStream out;  // no file: keeps the text
    RunState run;
};

TEST_F(SlotsFixture, WritesOneRecordPerLineInAscendingOrderWithTheLastAddress) {
    record_line_slot(*slots, 12, 0x100);
    record_line_slot(*slots, 10, 0x104);
    record_line_slot(*slots, 12, 0x108);
    EXPECT_TRUE(line_slots_pending(*slots));
    flush_line_slots(*slots, out, run);
    EXPECT_EQ(out.text, "+0x00000104    10\n+0x00000108    12\n");
    EXPECT_EQ(run.line_count, 2u);
    EXPECT_FALSE(line_slots_pending(*slots));
    flush_line_slots(*slots, out, run);  // emptied by the writing out
    EXPECT_EQ(run.line_count, 2u);
}

TEST_F(SlotsFixture, DropsLineZeroAndLinesFromTenThousand) {
    record_line_slot(*slots, 0, 0x10);
    record_line_slot(*slots, 10000, 0x20);
    record_line_slot(*slots, 0xFFFFFFFF, 0x30);  // a line that went below 0
    EXPECT_FALSE(line_slots_pending(*slots));
    record_line_slot(*slots, 9999, 0x40);
    record_line_slot(*slots, 1, 0x50);
    flush_line_slots(*slots, out, run);
    EXPECT_EQ(out.text, "+0x00000050     1\n+0x00000040  9999\n");
    EXPECT_EQ(run.line_count, 2u);
}

TEST_F(SlotsFixture, OrderHoldsAcrossTheWholeRange) {
    // Lines at word and summary boundaries of the occupancy bitmap, recorded
    // in descending order.
    const std::uint32_t lines[] = {9999, 4097, 4096, 4095, 128, 64, 63, 2};
    for (std::uint32_t line : lines) record_line_slot(*slots, line, line * 2);
    flush_line_slots(*slots, out, run);
    EXPECT_EQ(out.text,
              "+0x00000004     2\n+0x0000007E    63\n+0x00000080    64\n+0x00000100   128\n"
              "+0x00001FFE  4095\n+0x00002000  4096\n+0x00002002  4097\n+0x00004E1E  9999\n");
}

// Every slot occupied: the records fill many blocks of the writer, and
// read the same as one record written at a time.
TEST_F(SlotsFixture, EveryLineWrittenAsSingleRecordsWould) {
    OutStream single;
    for (std::uint32_t line = 1; line < line_slot_count; ++line) {
        const std::uint32_t address = line == 7 ? 0xFFFFFFFF : line * 0x1001;
        record_line_slot(*slots, line, address);
        write_line_record(single, address, line);
    }
    flush_line_slots(*slots, out, run);
    EXPECT_EQ(out.text, single.text);
    EXPECT_EQ(run.line_count, line_slot_count - 1);
}

TEST_F(SlotsFixture, ClearEmptiesWithoutWriting) {
    record_line_slot(*slots, 5, 1);
    record_line_slot(*slots, 7000, 2);
    clear_line_slots(*slots);
    EXPECT_FALSE(line_slots_pending(*slots));
    flush_line_slots(*slots, out, run);
    EXPECT_EQ(out.text, "");
    EXPECT_EQ(run.line_count, 0u);
    record_line_slot(*slots, 6, 3);
    flush_line_slots(*slots, out, run);
    EXPECT_EQ(out.text, "+0x00000003     6\n");
}

}  // namespace
}  // namespace kestrix
