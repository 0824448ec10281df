#include <gtest/gtest.h>

#include <algorithm>

#include "engine/cube_check.h"
#include "recording_hooks.h"

namespace zanthe {
namespace {

using testing::kDefaultStart;
using testing::RecordingHooks;

// No cube has c04 below 7 (c06 = 2 c04 - c11 and c55 = 2 c04 + c10 - 65 leave
// no room), so a fresh U = 64 run finds its first cube at c04 = 7. It uses 1
// or 64 in a cell of the loop of c11, so the limits become 1 and 64 and the
// search unwinds to that loop.
TEST(Reduction, FirstSolutionOfAFreshRunNarrowsTheLimitsAndUnwinds) {
    SearchState state;
    PrepareSearchState(state, 64, nullptr);
    RecordingHooks hooks(state, true, 1);
    RunSearch(state, hooks);
    ASSERT_EQ(hooks.solutions.size(), 1u);
    const auto& first = hooks.solutions[0];
    EXPECT_EQ(first.cells[4], 7);
    EXPECT_EQ(first.smallestUpperBound, 64);
    EXPECT_EQ(first.lowBound, 1);
    EXPECT_EQ(first.highBound, 64);
    EXPECT_EQ(first.unwindLevel, 6);
    bool loopOfC11Holds = false;
    for (int cell : {11, 59, 6, 54}) loopOfC11Holds |= first.cells[cell] == 1 || first.cells[cell] == 64;
    EXPECT_TRUE(loopOfC11Holds);
}

// A complete run from c04 = 32 (the last value of its loop): each solution
// needs a strictly smaller bound, and the run ends at 58, the smallest bound
// for which 52 distinct values fit.
TEST(Reduction, EachSolutionNeedsAStrictlySmallerBoundDownToFiftyEight) {
    SearchState state;
    const StartValues start{.c04 = 32, .c10 = 1, .c11 = 1, .c14 = 1, .c09 = 1};
    PrepareSearchState(state, 64, &start);
    RecordingHooks hooks(state, true);
    EXPECT_TRUE(RunSearch(state, hooks));
    ASSERT_GE(hooks.solutions.size(), 2u);
    std::int32_t previous = 65;
    for (const auto& s : hooks.solutions) {
        EXPECT_LT(s.smallestUpperBound, previous);
        EXPECT_EQ(s.smallestUpperBound, UpperBoundOf(s.cells));
        EXPECT_EQ(s.highBound, s.smallestUpperBound);
        EXPECT_EQ(s.lowBound, 65 - s.smallestUpperBound);
        EXPECT_EQ(FindCubeFault(s.cells, 64 - previous, previous + 1), "");
        previous = s.smallestUpperBound;
    }
    EXPECT_EQ(state.smallestUpperBound, 58);
    EXPECT_EQ(state.solutionCount, static_cast<std::int64_t>(hooks.solutions.size()));
    EXPECT_TRUE(state.valuePool.AllFree());
    EXPECT_EQ(state.unwindLevel, 0);
}

TEST(Reduction, SwitchedOffLeavesBoundsAndUnwindingAlone) {
    SearchState state;
    PrepareSearchState(state, 64, &kDefaultStart);
    RecordingHooks hooks(state, false, 3);
    RunSearch(state, hooks);
    ASSERT_EQ(hooks.solutions.size(), 3u);
    for (const auto& s : hooks.solutions) {
        EXPECT_EQ(s.smallestUpperBound, 65);
        EXPECT_EQ(s.lowBound, 0);
        EXPECT_EQ(s.highBound, 65);
        EXPECT_EQ(s.unwindLevel, 0);
        EXPECT_EQ(FindCubeFault(s.cells, 0, 65), "");
    }
    EXPECT_EQ(state.solutionCount, 3);
}

TEST(Reduction, SolutionStepCountsThenShowsStopTimeReportsAndPumps) {
    SearchState state;
    PrepareSearchState(state, 64, &kDefaultStart);
    RecordingHooks hooks(state, true, 2);
    RunSearch(state, hooks);
    const auto& e = hooks.events;
    const auto report = std::find(e.begin(), e.end(), "report");
    ASSERT_NE(report, e.end());
    ASSERT_GT(report - e.begin(), 0);
    EXPECT_EQ(*(report - 1), "stop time");
    ASSERT_NE(report + 1, e.end());
    EXPECT_EQ(*(report + 1), "pump");
    ASSERT_EQ(hooks.solutions.size(), 2u);
    EXPECT_EQ(hooks.solutions[1].smallestUpperBound, 58) << "the report already sees the lowered bound";
}

struct UnwindCase {
    int cell;      // the cell that holds the new limit
    bool high;     // h itself or its complement 65 - h
    int expected;  // level chosen
};

class UnwindLevelChoice : public ::testing::TestWithParam<UnwindCase> {};

TEST_P(UnwindLevelChoice, IsTheOutermostLevelHoldingALimit) {
    const UnwindCase c = GetParam();
    CubeCells cells;
    for (int k = 1; k <= kCellCount; ++k) cells[k] = 30;  // neither 60 nor 5
    cells[c.cell] = c.high ? 60 : 5;
    EXPECT_EQ(UnwindLevelFor(cells, 60), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cells, UnwindLevelChoice,
                         ::testing::Values(UnwindCase{4, false, 7}, UnwindCase{1, true, 7},
                                           UnwindCase{54, true, 6}, UnwindCase{7, false, 5},
                                           UnwindCase{3, true, 4}, UnwindCase{12, false, 3},
                                           UnwindCase{63, true, 2}, UnwindCase{48, false, 1},
                                           UnwindCase{44, true, 0}, UnwindCase{47, false, 0},
                                           UnwindCase{13, true, 0}));

TEST(Reduction, NeededBoundIsTheLargestMarkedValueOrComplement) {
    SearchState state;
    PrepareSearchState(state, 64, nullptr);
    EXPECT_EQ(NeededUpperBound(state), state.lowBound);
    state.valuePool.Mark(10);
    EXPECT_EQ(NeededUpperBound(state), 55);
    state.valuePool.Mark(60);
    EXPECT_EQ(NeededUpperBound(state), 60);
}

}  // namespace
}  // namespace zanthe
