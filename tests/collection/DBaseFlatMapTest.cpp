// The collection's hash table against std::unordered_map: seeded runs of inserts, lookups and
// erases over key ranges small enough that runs of slots fill up, wrap past the table's end and
// are broken by erases, with the table growing and cleared on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

#include "collection/DBaseFlatMap.h"

namespace {

// Runs the same random operations on DBaseFlatMap and on std::unordered_map and reports where
// their answers differ. A FlatMapRun fixes the key range, the number of steps and the seed, so a
// failing step can be repeated exactly. Each step draws a key and an operation and applies it to
// both maps, and at intervals the whole key range is looked up in both. A second test uses pointer
// keys on a table that is new, emptied or cleared.
struct FlatMapRun {
    uint64_t keys;  // keys are 1 .. keys (0 marks a free slot)
    int steps;
    unsigned seed;
};

class DBaseFlatMapRuns : public ::testing::TestWithParam<FlatMapRun> {};

TEST_P(DBaseFlatMapRuns, AgreeWithAStandardMap)
{
    const FlatMapRun run = GetParam();
    std::mt19937 random(run.seed);
    DBaseFlatMap<uint64_t, int> table;
    std::unordered_map<uint64_t, int> model;
    // Walks the whole key range and not just the model's keys, so an erased key that can still be
    // found shows up as well as a lost one.
    const auto compareAll = [&](int step) {
        ASSERT_EQ(table.size(), model.size()) << "step " << step;
        for (uint64_t key = 1; key <= run.keys; ++key) {
            const auto* slot = table.find(key);
            const auto it = model.find(key);
            ASSERT_EQ(slot != nullptr, it != model.end()) << "key " << key << ", step " << step;
            if (slot != nullptr) {
                ASSERT_EQ(slot->second, it->second) << "key " << key << ", step " << step;
            }
        }
    };
    for (int step = 0; step < run.steps; ++step) {
        const uint64_t key = 1 + random() % run.keys;
        switch (random() % 8) {
        case 0:
        case 1:
        case 2: {
            const auto [slot, made] = table.try_emplace(key);
            const auto [it, madeInModel] = model.try_emplace(key, 0);
            ASSERT_EQ(made, madeInModel) << "key " << key << ", step " << step;
            // Written even when the key was there already, so an existing entry takes the step as
            // its new value in both maps.
            slot->second = it->second = step;
            break;
        }
        case 3:
        case 4:
        case 5:
            ASSERT_EQ(table.erase(key), model.erase(key) == 1) << "key " << key << ", step " << step;
            break;
        case 6:
            // A missing key has to start at 0, as it does in unordered_map; its value is then 3.
            table[key] += 3;
            model[key] += 3;
            break;
        default:
            if (step % 997 == 0) {
                table.clear();
                model.clear();
            } else if (step % 131 == 0) {
                // Has no counterpart on the model, because reserving must not change what the
                // table holds.
                table.reserve(model.size() * 2);
            }
            break;
        }
        if (step % 257 == 0)
            compareAll(step);
    }
    compareAll(run.steps);
}

INSTANTIATE_TEST_SUITE_P(Seeded, DBaseFlatMapRuns,
                         ::testing::Values(FlatMapRun{7, 4000, 1}, FlatMapRun{40, 8000, 2},
                                           FlatMapRun{300, 20000, 3}, FlatMapRun{5000, 40000, 4}));

TEST(DBaseFlatMap, AnEmptiedOrClearedTableFindsNothing)
{
    DBaseFlatMap<const int*, int> table;
    int values[3] = {};
    EXPECT_EQ(table.find(&values[0]), nullptr);
    EXPECT_FALSE(table.erase(&values[0]));
    for (int& v : values)
        table[&v] = 1;
    for (int& v : values)
        EXPECT_TRUE(table.erase(&v));
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.find(&values[1]), nullptr);
    table[&values[2]] = 5;
    table.clear();
    EXPECT_EQ(table.find(&values[2]), nullptr);
    // Prefetch must not add the key: try_emplace still has to report a new entry.
    table.Prefetch(&values[2]);
    EXPECT_TRUE(table.try_emplace(&values[2]).second);
}

}  // namespace
