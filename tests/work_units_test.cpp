// The work units of a split run: they are the single run cut in its own
// order, and the shards cut from them by expected work are even.
#include "driver/work_units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "engine/fast_search.h"
#include "recording_hooks.h"

namespace zanthe::driver {
namespace {

class HoldingSink : public UnitSink {
public:
    explicit HoldingSink(bool keep) : keep_(keep) {}
    bool Take(const CubeCells& cells) override {
        if (keep_) cubes.push_back(cells);
        return true;
    }
    std::vector<CubeCells> cubes;

private:
    bool keep_;
};

// Every unit of the full count at bound U on two threads: its solutions
// (when kept) and counters.
struct UnitRuns {
    std::vector<WorkUnit> units;
    std::vector<std::vector<CubeCells>> cubes;
    std::vector<SearchCounters> counters;
};

UnitRuns RunEveryUnit(std::int32_t upperBound, bool keepCubes) {
    SearchState state;
    PrepareSearchState(state, upperBound, nullptr);
    UnitRuns runs;
    runs.units = WorkUnitsOf(state);
    runs.cubes.resize(runs.units.size());
    runs.counters.resize(runs.units.size());
    std::atomic<std::size_t> next{0};
    const std::atomic<bool> cancelled{false};
    std::vector<std::jthread> workers;
    for (int t = 0; t < 2; ++t)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < runs.units.size();) {
                HoldingSink sink(keepCubes);
                const UnitOutcome outcome = RunUnit(state, RunFastSearch, runs.units[i], 1, sink, cancelled);
                EXPECT_TRUE(outcome.complete);
                runs.cubes[i] = std::move(sink.cubes);
                runs.counters[i] = outcome.counters;
            }
        });
    workers.clear();
    return runs;
}

TEST(WorkUnits, FollowTheLoopsOfC04AndC11) {
    SearchState state;
    PrepareSearchState(state, 58, nullptr);
    const std::vector<WorkUnit> units = WorkUnitsOf(state);
    ASSERT_EQ(units.size(), 26u * 52u);
    EXPECT_EQ(units.front().c04, 7);
    EXPECT_EQ(units.front().c11, 7);
    EXPECT_EQ(units[1].c11, 58);
    EXPECT_EQ(units[2].c11, 8);
    EXPECT_EQ(units[51].c11, 33);
    EXPECT_EQ(units[52].c04, 8);
    EXPECT_EQ(units.back().c04, 32);
    EXPECT_EQ(units.back().c11, 33);

    // While start values are in use, a unit is a whole value of c04.
    const StartValues start{.c04 = 30, .c10 = 7, .c11 = 7, .c14 = 7, .c09 = 7};
    PrepareSearchState(state, 58, &start);
    const std::vector<WorkUnit> whole = WorkUnitsOf(state);
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[0].c04, 30);
    EXPECT_FALSE(whole[0].c11);
    EXPECT_EQ(whole[2].c04, 32);
}

// Every bound of the fast engine's sets, up to 1,056, is cut into values of
// c04 and c11, in the loops' order; above, into values of c04. The expected
// work of a fine unit is positive, and larger for units whose c11 places its
// cells than for those whose c11 does not.
TEST(WorkUnits, OneValueOfC04AndOfC11UpToTheWidestSets) {
    struct Case {
        std::int32_t upperBound;
        bool fine;
    };
    for (const Case c : {Case{58, true}, Case{96, true}, Case{97, true}, Case{160, true}, Case{1000, true},
                         Case{1056, true}, Case{1057, false}, Case{5000, false}}) {
        SearchState state;
        PrepareSearchState(state, c.upperBound, nullptr);
        const std::vector<WorkUnit> units = WorkUnitsOf(state);
        const std::size_t c04Values = static_cast<std::size_t>(c.upperBound - 32);
        const std::size_t c11Values = c.fine ? static_cast<std::size_t>(2 * c.upperBound - 64) : 1;
        ASSERT_EQ(units.size(), c04Values * c11Values) << "U=" << c.upperBound;
        EXPECT_EQ(units.front().c04, 65 - c.upperBound);
        EXPECT_EQ(units.back().c04, 32);
        EXPECT_EQ(units.front().c11.has_value(), c.fine) << "U=" << c.upperBound;
        if (!c.fine) continue;
        EXPECT_EQ(*units.front().c11, 65 - c.upperBound);
        EXPECT_EQ(*units[1].c11, c.upperBound);
        EXPECT_EQ(*units.back().c11, 33);
        if (c.upperBound > 160) continue;  // the estimate's own tests stop here
        const std::vector<double> work = ExpectedWork(state, units);
        ASSERT_EQ(work.size(), units.size());
        EXPECT_TRUE(std::all_of(work.begin(), work.end(), [](double w) { return w >= 1.0; }));
        EXPECT_GT(*std::max_element(work.begin(), work.end()), 1.0) << "U=" << c.upperBound;
    }
}

// The units, one after another, are the single run: the same solutions in
// the same order, the same marks and working displays.
TEST(WorkUnits, TogetherAreTheSingleRun) {
    const UnitRuns runs = RunEveryUnit(58, true);
    SearchState state;
    PrepareSearchState(state, 58, nullptr);
    testing::RecordingHooks hooks(state, false);
    ASSERT_TRUE(RunFastSearch(state, hooks));
    std::vector<CubeCells> cubes;
    SearchCounters sum;
    for (std::size_t i = 0; i < runs.units.size(); ++i) {
        cubes.insert(cubes.end(), runs.cubes[i].begin(), runs.cubes[i].end());
        sum.marks += runs.counters[i].marks;
        sum.workingDisplays += runs.counters[i].workingDisplays;
    }
    ASSERT_EQ(cubes.size(), hooks.solutions.size());
    for (std::size_t i = 0; i < cubes.size(); ++i)
        ASSERT_EQ(cubes[i], hooks.solutions[i].cells) << "solution " << i + 1;
    EXPECT_EQ(sum.marks, state.counters.marks);
    EXPECT_EQ(sum.workingDisplays, state.counters.workingDisplays);
}

// Shards are contiguous, cover every unit once, and each holds the units
// whose middles lie in its part of the total.
TEST(WorkUnits, ShardsCutTheUnitsInOrder) {
    const std::vector<std::vector<double>> works = {
        {1, 1, 1, 1, 1, 1, 1, 1}, {5, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 100}, {3}, {2, 2}};
    for (const auto& work : works) {
        for (std::int64_t n : {1, 2, 3, 5, 8}) {
            std::size_t expectedFirst = 0;
            const double total = std::accumulate(work.begin(), work.end(), 0.0);
            double before = 0;
            for (std::int64_t k = 1; k <= n; ++k) {
                const auto [first, end] = ShardUnits(work, k, n);
                EXPECT_EQ(first, expectedFirst) << "shard " << k << "/" << n;
                EXPECT_LE(first, end);
                for (std::size_t i = first; i < end; ++i) {
                    const double middle = before + work[i] / 2;
                    EXPECT_GE(middle, total * static_cast<double>(k - 1) / static_cast<double>(n));
                    EXPECT_LE(middle, total * static_cast<double>(k) / static_cast<double>(n));
                    before += work[i];
                }
                expectedFirst = end;
            }
            EXPECT_EQ(expectedFirst, work.size()) << n << " shards";
        }
    }
}

// 64 shards of the full count at U = 60, cut by expected work: the largest
// shard marks at most 1.25 times the mean.
TEST(WorkUnits, SixtyFourShardsAreEven) {
    const UnitRuns runs = RunEveryUnit(60, false);
    SearchState state;
    PrepareSearchState(state, 60, nullptr);
    const std::vector<double> work = ExpectedWork(state, runs.units);
    constexpr std::int64_t n = 64;
    std::uint64_t largest = 0, total = 0;
    for (std::int64_t k = 1; k <= n; ++k) {
        const auto [first, end] = ShardUnits(work, k, n);
        std::uint64_t marks = 0;
        for (std::size_t i = first; i < end; ++i) marks += runs.counters[i].marks;
        largest = std::max(largest, marks);
        total += marks;
    }
    const double mean = static_cast<double>(total) / n;
    EXPECT_LE(static_cast<double>(largest), 1.25 * mean)
        << "largest/mean " << static_cast<double>(largest) / mean;
}

}  // namespace
}  // namespace zanthe::driver
