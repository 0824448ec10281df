// The enumeration of perfect cubes and the step run at each solution.
#pragma once

#include <atomic>

#include "engine/search_state.h"

namespace zanthe {

// How the search reaches its front end (the window, the headless driver or
// a test). Everything here runs on the search's own thread.
class SearchHooks {
public:
    virtual ~SearchHooks() = default;

    // Whether each solution narrows the value range (the reduce switch).
    virtual bool ReduceUpperBound() = 0;
    // Called when the loop of c10 or c14 takes a new value.
    virtual void ShowWorkingValues() {}
    // One pass over pending window events; false ends the run at once.
    virtual bool PumpEvents() { return true; }
    // Called at each solution, before it is reported.
    virtual void ShowStopTime() {}
    // Hands over the solution in the state's cells; false ends the run at once.
    virtual bool ReportSolution() { return true; }
    // A flag that ends the run as soon as it is set, read once per loop of
    // the innermost level, where a wide value pool spends far longer than
    // between two working displays (asked once, at the start of a run);
    // none by default.
    virtual const std::atomic<bool>* StopFlag() { return nullptr; }
};

// The order of values of the loops of levels 6 to 0: from v the loop goes on
// with 65 - v below the middle and 66 - v above it, closing in on 33, after
// which it ends.
inline constexpr std::int32_t kLastLoopValue = 33;
constexpr std::int32_t NextLoopValue(std::int32_t v) { return v < kLastLoopValue ? 65 - v : 66 - v; }

// The first value the loop of c04 takes in a run prepared in `state`: the
// slice's first value, else the start value while the start values are in
// use, else lowBound + 1.
constexpr std::int32_t FirstC04(const SearchState& state) {
    if (state.c04Slice.hasFirst) return state.c04Slice.first;
    return state.freshStart == 0 ? state.startValues.c04 : state.lowBound + 1;
}

// Enumerates every cube allowed by the state's limits, starting from the
// start values when freshStart is 0, and runs the solution step at each
// complete cube. Returns true when the enumeration is exhausted and false
// when a hook ended the run; either way the pool is all free again and
// unwindLevel is 0.
bool RunSearch(SearchState& state, SearchHooks& hooks);

// The solution step: narrows the limits when the reduce switch is on, counts
// the solution and calls the stop-time, report and event hooks in this order.
// Returns false when a hook ended the run.
bool RunSolutionStep(SearchState& state, SearchHooks& hooks);

// The upper bound the complete cube in the state needs, the largest of v and
// 65 - v over its stored values (lowBound when there is none).
std::int32_t NeededUpperBound(const SearchState& state);

// The outermost level holding a cell equal to one of the limits 65 - h and h;
// 0 when only level 0 or no cell does.
int UnwindLevelFor(const CubeCells& cells, std::int32_t h);

}  // namespace zanthe
