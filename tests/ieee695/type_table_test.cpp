/*
 * Tests TypeIndexMap, which maps a 32-bit type index to a position and keeps the first position
 * given for each index, and IeeeTypeTable, whose entries are filled through ready_entry and
 * counted by commit_ready_entry. find_ieee_type finds the earliest committed entry for an index,
 * and reset_type_table forgets all of them.
 */
#include "ieee695/type_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kestrix::ieee695 {
namespace {

TEST(TypeIndexMap, FindsEveryKeyAndKeepsTheFirstPosition) {
    TypeIndexMap map;
    // Neighbouring indexes, both ends of the range and keys that share
    // their low bits: well past several doublings of the table.
    std::vector<std::uint32_t> keys;
    for (std::uint32_t k = 0; k < 3000; ++k) keys.push_back(0x100 + k);
    // k << 20 gives keys that differ only in their high bits and share all their low bits.
    for (std::uint32_t k = 0; k < 300; ++k) keys.push_back(k << 20);
    keys.push_back(0xFFFFFFFF);
    keys.push_back(0xFFFFFFFE);
    for (std::size_t i = 0; i < keys.size(); ++i) map.insert_first(keys[i], i);
    for (std::size_t i = 0; i < keys.size(); ++i) map.insert_first(keys[i], i + 100000);  // later: ignored
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(map.find(keys[i]), i) << keys[i];
    EXPECT_EQ(map.find(0x100 + 3000), std::nullopt);
    EXPECT_EQ(map.find(0xFFFFFFFD), std::nullopt);
    EXPECT_EQ(map.find(1), std::nullopt);
}

TEST(TypeIndexMap, ClearedAfterLargeAndAfterSmallUse) {
    TypeIndexMap map;
    // 100000 inserts make the table grow; clear must leave it empty and usable for the small
    // rounds that follow.
    for (std::uint32_t k = 0; k < 100000; ++k) map.insert_first(k, k);
    map.clear();
    EXPECT_EQ(map.find(5), std::nullopt);
    for (int round = 0; round < 3; ++round) {
        map.insert_first(7, 70);
        map.insert_first(0x80000007, 71);
        EXPECT_EQ(map.find(7), 70u);
        EXPECT_EQ(map.find(0x80000007), 71u);
        EXPECT_EQ(map.find(5), std::nullopt);
        map.clear();
        EXPECT_EQ(map.find(7), std::nullopt);
    }
}

TEST(IeeeTypeTable, ResetForgetsEveryTypeAndTheEarliestEntryWins) {
    IeeeTypeTable table;
    // 0x101 is committed twice, and the lookup gives the earlier position 0.
    for (std::uint32_t index : {0x101u, 0x102u, 0x101u}) {
        ready_entry(table).type_index = index;
        commit_ready_entry(table);
    }
    EXPECT_EQ(find_ieee_type(table, 0x101), 0u);
    EXPECT_EQ(find_ieee_type(table, 0x102), 1u);
    EXPECT_EQ(table.committed, 3u);
    reset_type_table(table);
    EXPECT_EQ(find_ieee_type(table, 0x101), std::nullopt);
    EXPECT_EQ(table.committed, 0u);
    // After reset one entry is left and none is committed.
    EXPECT_EQ(table.entries.size(), 1u);
}

}  // namespace
}  // namespace kestrix::ieee695
