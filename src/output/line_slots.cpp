/*
 * Keeps one address per line number in a fixed table and writes the table out in line order.
 * Recording sets the line's bit in `occupied` and that word's bit in `words_used`. Draining walks
 * only the set summary bits, then the set line bits, and clears each bit as it goes. Flushing and
 * clearing share that walk, so both leave every bit zero. The addresses stay in place, since a
 * slot's address is read only while its bit is set.
 */
#include "output/line_slots.h"

#include <bit>

#include "output/output_files.h"

namespace kestrix {

void record_line_slot(LineSlots& slots, std::uint32_t line, std::uint32_t address) {
    if (line == 0 || line >= line_slot_count) return;
    slots.address[line] = address;
    const std::size_t word = line / 64;
    slots.occupied[word] |= std::uint64_t{1} << (line % 64);
    slots.words_used[word / 64] |= std::uint64_t{1} << (word % 64);
}

bool line_slots_pending(const LineSlots& slots) {
    // Only the summary words are checked: (157 + 63) / 64 = 3 of them for the 157 words of
    // `occupied`.
    for (std::uint64_t used : slots.words_used)
        if (used != 0) return true;
    return false;
}

namespace {

// Visits the occupied slots in ascending line order and empties them.
template <typename Visit>
void drain_slots(LineSlots& slots, Visit visit) {
    for (std::size_t s = 0; s < LineSlots::summary_count; ++s) {
        std::uint64_t used = slots.words_used[s];
        slots.words_used[s] = 0;
        while (used != 0) {
            const std::size_t word = s * 64 + static_cast<std::size_t>(std::countr_zero(used));
            // Clears the lowest set bit, the word just found; the line loop below does the same.
            used &= used - 1;
            std::uint64_t lines = slots.occupied[word];
            slots.occupied[word] = 0;
            while (lines != 0) {
                const std::uint32_t line = static_cast<std::uint32_t>(word * 64 + std::countr_zero(lines));
                lines &= lines - 1;
                visit(line, slots.address[line]);
            }
        }
    }
}

}  // namespace

void flush_line_slots(LineSlots& slots, OutStream& line_file, RunState& run) {
    // The records are gathered in a block on the stack and written a block
    // at a time rather than appended one by one.
    char block[4096];
    char* p = block;
    drain_slots(slots, [&](std::uint32_t line, std::uint32_t address) {
        run.count_line();
        p = put_line_record(p, address, line);
        // Writes out the block once less than one record's largest size is left, so the next
        // put_line_record always fits.
        if (static_cast<std::size_t>(block + sizeof block - p) < max_line_record) {
            line_file.write(std::string_view(block, static_cast<std::size_t>(p - block)));
            p = block;
        }
    });
    if (p != block) line_file.write(std::string_view(block, static_cast<std::size_t>(p - block)));
}

void clear_line_slots(LineSlots& slots) {
    drain_slots(slots, [](std::uint32_t, std::uint32_t) {});
}

}  // namespace kestrix
