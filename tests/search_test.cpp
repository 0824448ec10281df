/*
 * Runs the search engine against known results: the order of loop values, the exact work of
 * complete runs, the first cubes found, and the effect of start values and of hooks that stop a
 * run. The runs share one pattern: PrepareSearchState sets the state for an upper bound and
 * optional start values, RecordingHooks is bound to that state, and RunSearch then works on the
 * state and calls the hooks. The tests read the outcome from both, the counters and cells from the
 * state and the solutions and events from the hooks. RunSearch returns true for a run that came to
 * its end and false for one a hook stopped. In either case the value pool must be free again
 * afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/cube_check.h"
#include "recording_hooks.h"

namespace zanthe {
namespace {

using testing::CubeFromRows;
using testing::kDefaultStart;
using testing::RecordingHooks;

// Follows NextLoopValue from the given value and keeps both ends, so the last loop value alone
// gives a list of one. It ends only if the chain from the first value reaches kLastLoopValue.
std::vector<std::int32_t> LoopOrderFrom(std::int32_t first) {
    std::vector<std::int32_t> order{first};
    while (order.back() != kLastLoopValue) order.push_back(NextLoopValue(order.back()));
    return order;
}

// A value up to 32 is followed by its complement to 65, a higher one by 66 minus itself: 1, 64, 2,
// 63, 3. The chain thus takes in all of 1 to 64 and ends with 32, 33.
TEST(ValueOrder, FromTheLowestValueClosesInOnTheMiddle) {
    const auto order = LoopOrderFrom(1);
    ASSERT_EQ(order.size(), 64u);
    EXPECT_EQ(std::vector<std::int32_t>(order.begin(), order.begin() + 5),
              (std::vector<std::int32_t>{1, 64, 2, 63, 3}));
    EXPECT_EQ(std::vector<std::int32_t>(order.end() - 6, order.end()),
              (std::vector<std::int32_t>{30, 35, 31, 34, 32, 33}));
}

// From 57 the next value is 66 - 57 = 9, and then come the pairs 9, 56 to 32, 33. That is 24 pairs
// and the start itself, 49 values. Smaller values such as 1 to 8 are not made up for later. 0 is
// tested because start values may be as low as 64-U, which is 0 for U = 64.
TEST(ValueOrder, FromAStartValueTakesTheValuesAfterIt) {
    const auto from57 = LoopOrderFrom(57);
    EXPECT_EQ(from57.size(), 49u);
    EXPECT_EQ(std::vector<std::int32_t>(from57.begin(), from57.begin() + 6),
              (std::vector<std::int32_t>{57, 9, 56, 10, 55, 11}));
    EXPECT_EQ(LoopOrderFrom(33), std::vector<std::int32_t>{33});
    const auto from0 = LoopOrderFrom(0);
    EXPECT_EQ(std::vector<std::int32_t>(from0.begin(), from0.begin() + 5),
              (std::vector<std::int32_t>{0, 65, 1, 64, 2}));
}

// The exact work expected of a complete run with one upper bound.
struct CompleteRun {
    std::int32_t upperBound;
    std::uint64_t marks;
    std::uint64_t workingDisplays;
};

class CompleteRunWithoutSolution : public ::testing::TestWithParam<CompleteRun> {};

// Complete runs without start values and without reduction, which find no
// solution; every mark counts, also of values freed again at once.
TEST_P(CompleteRunWithoutSolution, MarksAndWorkingDisplaysAsCounted) {
    const CompleteRun run = GetParam();
    SearchState state;
    PrepareSearchState(state, run.upperBound, nullptr);
    RecordingHooks hooks(state, false);
    EXPECT_TRUE(RunSearch(state, hooks));
    // The counts are exact, so a change to the order of the loops or to the point where a value is
    // refused can fail here even if the search still finds the same cubes.
    EXPECT_EQ(state.counters.marks, run.marks);
    EXPECT_EQ(state.counters.workingDisplays, run.workingDisplays);
    // The hook adds one entry per display, which checks the counter against the calls really made.
    EXPECT_EQ(hooks.workingC04.size(), run.workingDisplays);
    EXPECT_TRUE(hooks.solutions.empty());
    EXPECT_EQ(state.solutionCount, 0);
    EXPECT_TRUE(state.valuePool.AllFree());
    EXPECT_EQ(state.unwindLevel, 0);
    EXPECT_EQ(state.freshStart, 1);
    // The repeated cells are still 0 in the state after the run; a cube taken from the search has
    // to go through FilledCube before it is compared as a whole.
    for (const RepeatedCell& r : kRepeatedCells) EXPECT_EQ(state.cells[r.cell], 0);
}

// For U = 33 only 32 and 33 lie between the limits 31 and 34, which leaves room for two marks and
// no display. The last argument names each case by its bound, as in U33; GoogleTest needs unique
// names, so a bound may stand in the list only once.
INSTANTIATE_TEST_SUITE_P(UpperBounds, CompleteRunWithoutSolution,
                         ::testing::Values(CompleteRun{32, 1, 0}, CompleteRun{33, 2, 0},
                                           CompleteRun{34, 12, 0}, CompleteRun{36, 116, 20},
                                           CompleteRun{38, 832, 268}, CompleteRun{40, 5916, 1940},
                                           CompleteRun{45, 725644, 30224},
                                           // Bounds below 32: the limits cross, c04 is
                                           // marked once and its complement refused.
                                           CompleteRun{1, 1, 0}, CompleteRun{20, 1, 0},
                                           CompleteRun{31, 1, 0}),
                         [](const auto& info) { return std::string("U").append(std::to_string(info.param.upperBound)); });

// For U = 31 the limits are 33 and 32, so the first value is 34 and its complement 31. Neither is
// allowed, but the search still touches them, so the pool must have a place for both.
TEST(Search, ABoundBelowThirtyTwoKeepsThePoolAroundEveryValueItTouches) {
    SearchState state;
    PrepareSearchState(state, 31, nullptr);
    EXPECT_TRUE(state.valuePool.Contains(state.lowBound + 1));
    EXPECT_TRUE(state.valuePool.Contains(65 - (state.lowBound + 1)));
}

// The marks are those counted up to the moment of the report, since the hook copies the counters
// there.
struct FirstSolution {
    std::int32_t upperBound;
    std::uint64_t marks;
    std::array<std::int32_t, 64> cube;
};

class FirstSolutionFromDefaultStart : public ::testing::TestWithParam<FirstSolution> {};

TEST_P(FirstSolutionFromDefaultStart, IsTheKnownCubeAfterTheKnownWork) {
    const FirstSolution expected = GetParam();
    SearchState state;
    PrepareSearchState(state, expected.upperBound, &kDefaultStart);
    RecordingHooks hooks(state, false, 1);
    EXPECT_FALSE(RunSearch(state, hooks)) << "the hook ended the run";
    ASSERT_EQ(hooks.solutions.size(), 1u);
    const auto& first = hooks.solutions[0];
    EXPECT_EQ(first.marks, expected.marks);
    EXPECT_EQ(first.workingDisplays, 2u);
    // In both expected cubes 13, 26, 39 and 52 stand four times each. FilledCube has to come
    // first, as the cells of the search alone do not give the repeats.
    EXPECT_EQ(FilledCube(first.cells), CubeFromRows(expected.cube));
    EXPECT_EQ(FindCubeFault(first.cells, first.lowBound, first.highBound), "");
    EXPECT_TRUE(state.valuePool.AllFree()) << "an ended run frees its cells on the way out";
    EXPECT_EQ(state.unwindLevel, 0);
}

// Both cubes keep the default start values: 13, 23, 57, 7 and 20 in cells 4, 9, 10, 11 and 14.
// They differ in the two middle layers, where the wider bound lets in 1, 2, 63 and 64, which U =
// 58 with its values 7 to 58 rules out.
INSTANTIATE_TEST_SUITE_P(
    UpperBounds, FirstSolutionFromDefaultStart,
    ::testing::Values(
        FirstSolution{58, 975, {52, 34, 31, 13, 42, 19, 47, 22, 23, 57, 7,  43, 13, 20, 45, 52,
                                41, 11, 51, 27, 9,  26, 39, 56, 55, 39, 26, 10, 25, 54, 14, 37,
                                24, 53, 15, 38, 49, 39, 26, 16, 17, 26, 39, 48, 40, 12, 50, 28,
                                13, 32, 33, 52, 30, 46, 18, 36, 35, 8,  58, 29, 52, 44, 21, 13}},
        FirstSolution{64, 5585, {52, 34, 31, 13, 42, 19, 47, 22, 23, 57, 7,  43, 13, 20, 45, 52,
                                 51, 1,  41, 37, 9,  26, 39, 56, 55, 39, 26, 10, 15, 64, 24, 27,
                                 14, 63, 25, 28, 49, 39, 26, 16, 17, 26, 39, 48, 50, 2,  40, 38,
                                 13, 32, 33, 52, 30, 46, 18, 36, 35, 8,  58, 29, 52, 44, 21, 13}}),
    [](const auto& info) { return std::string("U").append(std::to_string(info.param.upperBound)); });

// 33 is the last value of the loop order, so c10 and c11 have nothing after their start values.
// freshStart turns to 1 only when a run gets as far as the loop of c09, and here c04 goes up to
// its last value, 32, without that happening.
TEST(Search, StartValuesThatNeverReachTheLoopOfC09KeepFreshStartAtZero) {
    SearchState state;
    const StartValues start{.c04 = 18, .c10 = 33, .c11 = 33, .c14 = 20, .c09 = 23};
    PrepareSearchState(state, 64, &start);
    RecordingHooks hooks(state, true);
    EXPECT_TRUE(RunSearch(state, hooks));
    EXPECT_EQ(state.counters.marks, 86u);
    EXPECT_EQ(state.counters.workingDisplays, 0u);
    EXPECT_TRUE(hooks.solutions.empty());
    EXPECT_EQ(state.freshStart, 0);
    EXPECT_EQ(state.cells[4], 32);
    EXPECT_TRUE(state.valuePool.AllFree());
}

// The loop of c04 normally ends at 32, so a start value of 40 has no successor. The start value of
// c10 is 25, the complement of 40, so the run also has to cope with a start value that is already
// taken.
TEST(Search, AStartValueOfC04AboveThirtyTwoRunsThatValueOnly) {
    SearchState state;
    const StartValues start{.c04 = 40, .c10 = 25, .c11 = 20, .c14 = 30, .c09 = 35};
    PrepareSearchState(state, 45, &start);
    RecordingHooks hooks(state, false);
    EXPECT_TRUE(RunSearch(state, hooks));
    EXPECT_EQ(state.cells[4], 40);
    // More than the two marks that c04 and its complement need, so the search went deeper.
    EXPECT_GT(state.counters.marks, 2u);
    // Without a display the loop below would check nothing.
    ASSERT_FALSE(hooks.workingC04.empty());
    for (std::int32_t c04 : hooks.workingC04) EXPECT_EQ(c04, 40);
    EXPECT_EQ(state.freshStart, 1);
    EXPECT_TRUE(state.valuePool.AllFree());
}

TEST(Search, AHookThatEndsTheRunStopsItAtOnce) {
    // Ending at the first working display: nothing further is shown or found.
    struct EndAtFirstPump : testing::RecordingHooks {
        using RecordingHooks::RecordingHooks;
        bool PumpEvents() override {
            // The base class records the event before the run is told to stop, so the pump itself
            // still appears in the list.
            RecordingHooks::PumpEvents();
            return false;
        }
    };
    SearchState state;
    // From this start the first solution comes after two displays, so stopping at the first one
    // comes before any report.
    PrepareSearchState(state, 64, &kDefaultStart);
    EndAtFirstPump hooks(state, true);
    EXPECT_FALSE(RunSearch(state, hooks));
    EXPECT_EQ(hooks.events, (std::vector<std::string>{"working", "pump"}));
    // Stopping must still leave the loops by way of their cleanup, or marked values would stay in
    // the pool.
    EXPECT_TRUE(state.valuePool.AllFree());
    EXPECT_EQ(state.unwindLevel, 0);
}

}  // namespace
}  // namespace zanthe
