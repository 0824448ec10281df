#include <gtest/gtest.h>

#include <algorithm>

#include "engine/cube_check.h"
#include "recording_hooks.h"

namespace zanthe {
namespace {

using testing::kDefaultStart;
using testing::RecordingHooks;

std::int32_t LargestOfValueAndComplement(const CubeCells& cells) {
    std::int32_t m = 0;
    for (int k = 1; k <= kCellCount; ++k)
        if (IsStoredCell(k)) m = std::max({m, cells[k], 65 - cells[k]});
    return m;
}

TEST(Reduction, FirstSolutionOfAFreshRunUnwindsToTheLoopOfC04) {
    SearchState state;
    PrepareSearchState(state, 64, nullptr);
    RecordingHooks hooks(state, true, 1);
    RunSearch(state, hooks);
    ASSERT_EQ(hooks.solutions.size(), 1u);
    const auto& first = hooks.solutions[0];
    EXPECT_EQ(first.cells[4], 1);
    EXPECT_EQ(first.cells[1], 64);
    EXPECT_EQ(first.smallestUpperBound, 64);
    EXPECT_EQ(first.lowBound, 1);
    EXPECT_EQ(first.highBound, 64);
    EXPECT_EQ(first.unwindLevel, 7);
}

TEST(Reduction, EachSolutionNeedsAStrictlySmallerBound) {
    SearchState state;
    PrepareSearchState(state, 64, &kDefaultStart);
    RecordingHooks hooks(state, true, 4);
    RunSearch(state, hooks);
    ASSERT_EQ(hooks.solutions.size(), 4u);
    std::int32_t previous = 65;
    for (const auto& s : hooks.solutions) {
        EXPECT_LT(s.smallestUpperBound, previous);
        EXPECT_EQ(s.smallestUpperBound, LargestOfValueAndComplement(s.cells));
        EXPECT_EQ(s.highBound, s.smallestUpperBound);
        EXPECT_EQ(s.lowBound, 65 - s.smallestUpperBound);
        EXPECT_EQ(FindCubeFault(s.cells, 64 - previous, previous + 1), "");
        previous = s.smallestUpperBound;
    }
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
    PrepareSearchState(state, 58, &kDefaultStart);
    RecordingHooks hooks(state, true, 2);
    RunSearch(state, hooks);
    const auto& e = hooks.events;
    const auto report = std::find(e.begin(), e.end(), "report");
    ASSERT_NE(report, e.end());
    ASSERT_GT(report - e.begin(), 0);
    EXPECT_EQ(*(report - 1), "stop time");
    ASSERT_NE(report + 1, e.end());
    EXPECT_EQ(*(report + 1), "pump");
    EXPECT_EQ(hooks.solutions[0].smallestUpperBound, 58) << "the display already sees the lowered bound";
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
