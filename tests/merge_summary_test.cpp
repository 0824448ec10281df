// The whole run's summary that a merge adds up from its shards' summaries:
// 64-bit counts past 2^31 solutions (from U = 77 up a run has more), and
// no count that wraps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "driver/merge.h"

namespace zanthe::driver {
namespace {

constexpr std::int64_t kMostNumbered = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kMostCount = std::numeric_limits<std::uint64_t>::max();

RunSummary ShardOf(std::int64_t solutions, std::optional<std::int32_t> smallest, std::uint64_t marks,
                   std::uint64_t displays = 0, double seconds = 1) {
    return {80, solutions, smallest, marks, displays, seconds, true};
}

TEST(MergeSummary, AddsShardsPastTwoToTheThirtyOne) {
    RunSummary run{80, 0, std::nullopt, 0, 0, 0, true};
    const RunSummary shards[] = {ShardOf(2'147'483'647, 63, 1u << 31), ShardOf(0, std::nullopt, 5),
                                 ShardOf(2, 80, 7), ShardOf(3'000'000'000, 58, kMostCount - (1u << 31) - 12)};
    for (const RunSummary& shard : shards) ASSERT_EQ(AddShardSummary(run, shard, kMostNumbered), "");
    EXPECT_EQ(run.solutions, 5'147'483'649);
    EXPECT_EQ(run.smallestUpperBound, 58);
    EXPECT_EQ(run.marks, kMostCount);
    EXPECT_EQ(run.seconds, 4);
}

TEST(MergeSummary, RefusesACountThatWouldWrapAndKeepsTheRunAsItWas) {
    const RunSummary full{80, kMostNumbered, 58, kMostCount, kMostCount, 5, true};
    const struct {
        RunSummary shard;
        std::int64_t mostSolutions;
        const char* problem;
    } cases[] = {
        {ShardOf(1, 58, 0), kMostNumbered, "more solutions than one run can count"},
        {ShardOf(0, std::nullopt, 1), kMostNumbered,
         "more values marked or working displays than a count holds"},
        {ShardOf(0, std::nullopt, 0, 1), kMostNumbered,
         "more values marked or working displays than a count holds"},
    };
    for (const auto& c : cases) {
        RunSummary run = full;
        EXPECT_EQ(AddShardSummary(run, c.shard, c.mostSolutions), c.problem);
        EXPECT_EQ(run, full);
    }
    // A census counts four cubes a solution: its solutions stop at 2^62 - 1.
    constexpr std::int64_t kCensusMost = std::numeric_limits<std::int64_t>::max() / 2;
    RunSummary census{80, kCensusMost - 1, 58, 0, 0, 0, true};
    EXPECT_EQ(AddShardSummary(census, ShardOf(1, 58, 0), kCensusMost), "");
    EXPECT_EQ(AddShardSummary(census, ShardOf(1, 58, 0), kCensusMost),
              "more solutions than one run can count");
    EXPECT_EQ(census.solutions, kCensusMost);
}

// The longest time of a summary, added for as many shards as a run can
// have, stays a number JSON can hold.
TEST(MergeSummary, TimesAddUpToAFiniteNumber) {
    RunSummary run{80, 0, std::nullopt, 0, 0, 0, true};
    for (int i = 0; i < 1'000'000; ++i)
        ASSERT_EQ(AddShardSummary(run, ShardOf(0, std::nullopt, 0, 0, kMostSeconds), kMostNumbered), "");
    EXPECT_TRUE(std::isfinite(run.seconds));
    EXPECT_EQ(run.seconds, 1e18);
}

}  // namespace
}  // namespace zanthe::driver
