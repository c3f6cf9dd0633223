// The line-number table of the ELF and IEEE-695 readers: one slot per line
// number below 10000, holding the address of the last row recorded for that
// line. Written out in ascending line order, one line record per occupied
// slot, which is how the line file gets its records sorted without a sort.
//
// The occupied slots are tracked in a two-level bitmap, so recording, the
// pending check, writing out and emptying cost what was recorded, not a scan
// of all 10000 slots.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "driver/out_stream.h"
#include "driver/run_state.h"

namespace kestrix {

constexpr std::uint32_t line_slot_count = 10000;

struct LineSlots {
    static constexpr std::size_t word_count = (line_slot_count + 63) / 64;
    static constexpr std::size_t summary_count = (word_count + 63) / 64;

    std::vector<std::uint32_t> address = std::vector<std::uint32_t>(line_slot_count);
    std::array<std::uint64_t, word_count> occupied{};       // bit per line number
    std::array<std::uint64_t, summary_count> words_used{};  // bit per nonzero word of `occupied`
};

// Stores (line, address) in slot [line], replacing what it held. Line 0 and
// lines of 10000 or more are dropped: they never give a record.
void record_line_slot(LineSlots& slots, std::uint32_t line, std::uint32_t address);

// True when any slot is occupied.
bool line_slots_pending(const LineSlots& slots);

// Writes "+0x%08lX % 5lu\n" for every occupied slot in ascending line order,
// counting each in run.line_count, and empties those slots.
void flush_line_slots(LineSlots& slots, OutStream& line_file, RunState& run);

// Empties every slot without writing.
void clear_line_slots(LineSlots& slots);

}  // namespace kestrix
