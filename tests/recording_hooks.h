// Hooks for engine tests: they record what the search shows and can stop
// the run after a given number of solutions.
#pragma once

#include <string>
#include <vector>

#include "engine/search.h"

namespace zanthe::testing {

// The solutions a run without reduction meets, in order.
struct SolutionCollector : SearchHooks {
    explicit SolutionCollector(const SearchState& s) : state(s) {}
    bool ReduceUpperBound() override { return false; }
    bool ReportSolution() override {
        solutions.push_back(state.cells);
        return true;
    }
    const SearchState& state;
    std::vector<CubeCells> solutions;
};

struct SolutionRecord {
    CubeCells cells;
    std::int32_t smallestUpperBound;
    std::int32_t lowBound;
    std::int32_t highBound;
    std::int32_t unwindLevel;
    std::uint64_t marks;
    std::uint64_t workingDisplays;
};

class RecordingHooks : public SearchHooks {
public:
    RecordingHooks(SearchState& state, bool reduce, int stopAfter = -1)
        : state_(state), reduce_(reduce), stopAfter_(stopAfter) {}

    bool ReduceUpperBound() override { return reduce_; }
    void ShowWorkingValues() override {
        workingC04.push_back(state_.cells[4]);
        events.push_back("working");
    }
    bool PumpEvents() override {
        events.push_back("pump");
        return true;
    }
    void ShowStopTime() override { events.push_back("stop time"); }
    bool ReportSolution() override {
        events.push_back("report");
        solutions.push_back({state_.cells, state_.smallestUpperBound, state_.lowBound, state_.highBound,
                             state_.unwindLevel, state_.counters.marks, state_.counters.workingDisplays});
        return stopAfter_ < 0 || static_cast<int>(solutions.size()) < stopAfter_;
    }

    std::vector<SolutionRecord> solutions;
    std::vector<std::int32_t> workingC04;  // c04 at each working display
    std::vector<std::string> events;

private:
    SearchState& state_;
    bool reduce_;
    int stopAfter_;
};

inline constexpr StartValues kDefaultStart{.c04 = 13, .c10 = 57, .c11 = 7, .c14 = 20, .c09 = 23};

// A cube given layer by layer, rows top to bottom, columns left to right.
inline CubeCells CubeFromRows(const std::array<std::int32_t, 64>& values) {
    CubeCells cube;
    for (int k = 1; k <= 64; ++k) cube[k] = values[k - 1];
    return cube;
}

}  // namespace zanthe::testing
