#include <gtest/gtest.h>

#include "engine/refusal_counts.h"

namespace zanthe::detail {
namespace {

// U = 64: limits 0 and 65, the pool 0 ... 65; the formulas reach 13 times
// the largest value beyond the constants, far outside the pool.
TEST(RefusalCounts, RefuseValuesOutsideTheLimitsAndValuesTakenInThePool) {
    SearchState state;
    PrepareSearchState(state, 64, nullptr);
    state.valuePool.Mark(20);
    const RefusalCounts counts(state);

    EXPECT_LE(counts.Lowest(), -3 * 65 - 130);
    EXPECT_GE(counts.Highest(), 4 * 65 + 195);
    for (std::int32_t v = counts.Lowest(); v <= counts.Highest(); ++v) {
        const int expected = (v <= 0 || v >= 65) ? 1 : v == 20 ? 1 : 0;
        ASSERT_EQ(counts.CountOf(v), expected) << v;
    }
}

TEST(RefusalCounts, HoldReleaseAndNarrowedLimitsAddUp) {
    SearchState state;
    PrepareSearchState(state, 64, nullptr);
    RefusalCounts counts(state);

    counts.Hold(40);   // a dependent: allowed before
    counts.Hold(64);   // a loop value at the edge
    EXPECT_FALSE(counts.Allows(40));
    counts.MoveLimits(6, 59);  // the bound falls to 59 while 64 is held
    EXPECT_EQ(counts.CountOf(64), 2);
    EXPECT_EQ(counts.CountOf(6), 1);
    EXPECT_TRUE(counts.Allows(7));
    EXPECT_TRUE(counts.Allows(58));
    counts.Release(64);
    counts.Release(40);
    EXPECT_FALSE(counts.Allows(64)) << "still outside the limits";
    EXPECT_TRUE(counts.Allows(40));
    counts.MoveLimits(0, 65);  // back to the whole range: nothing is held
    for (std::int32_t v = 1; v <= 64; ++v) EXPECT_TRUE(counts.Allows(v)) << v;
    EXPECT_FALSE(counts.Allows(0));
    EXPECT_FALSE(counts.Allows(65));
}

// Crossed limits (U below 32): nothing lies between them.
TEST(RefusalCounts, CrossedLimitsRefuseEverything) {
    SearchState state;
    PrepareSearchState(state, 20, nullptr);
    const RefusalCounts counts(state);
    for (std::int32_t v = counts.Lowest(); v <= counts.Highest(); ++v) ASSERT_FALSE(counts.Allows(v)) << v;
}

}  // namespace
}  // namespace zanthe::detail
