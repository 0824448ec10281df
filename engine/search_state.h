// The state that the search and the window share for a whole run.
#pragma once

#include <array>
#include <cstdint>

#include "engine/cube_model.h"
#include "engine/value_pool.h"

namespace zanthe {

// Start values of the five marked cells of the first layer.
struct StartValues {
    std::int32_t c04 = 0;
    std::int32_t c10 = 0;
    std::int32_t c11 = 0;
    std::int32_t c14 = 0;
    std::int32_t c09 = 0;

    friend bool operator==(const StartValues&, const StartValues&) = default;
};

// What the engine counts as it goes; free to keep, and the yardstick of the
// benchmarks and tests.
struct SearchCounters {
    std::uint64_t marks = 0;            // values marked in the pool, each mark once
    std::uint64_t workingDisplays = 0;  // calls of the working display
};

// A slice of the loops of c04 and c11, by which a run without reduction can
// be split into independent parts: the loop of c04 starts at `first` (when
// set) instead of its usual first value and ends after `last` or any larger
// value; under each value of c04 the loop of c11 takes all its values, only
// the value `c11`, or none (a slice that marks only c04 and its dependents).
struct C04Slice {
    enum class C11Loop { all, one, none };
    bool hasFirst = false;
    std::int32_t first = 0;
    std::int32_t last = 32;  // the loop's own end
    C11Loop c11Loop = C11Loop::all;
    std::int32_t c11 = 0;  // for C11Loop::one
};

// One set for the lifetime of the main window (or of a headless run); every
// field is 0 until a run is prepared.
struct SearchState {
    CubeCells cells;                      // c01 ... c64; the 12 repeated cells stay 0
    std::int32_t lowBound = 0;            // exclusive lower limit of cell values
    std::int32_t highBound = 0;           // exclusive upper limit of cell values
    std::int64_t solutionCount = 0;       // solutions found in the current run
    ValuePool valuePool;                  // which values are still free
    std::int32_t inputError = 0;          // 1 when the last input check rejected an input
    std::int32_t freshStart = 0;          // 1: loops start at lowBound + 1; 0: at the start values
    StartValues startValues;              // read from the marked boxes when the run uses them
    std::int32_t smallestUpperBound = 0;  // smallest upper bound reached in the run
    std::int32_t unwindLevel = 0;         // loop level to unwind to after a reduction
    SearchCounters counters;              // marks and working displays of the current run
    C04Slice c04Slice;                    // the whole loop of c04 unless a run is split
};

// Sets the state up for a run with upper bound U: all cells 0, limits
// 64 - U and U + 1, a fresh pool, no unwinding, and the start values when
// given. For U below 32 the limits cross; the pool then spans U ... 65 - U,
// the values the first loop can reach, so that such a run finds nothing
// without indexing outside the pool.
void PrepareSearchState(SearchState& state, std::int32_t upperBound, const StartValues* start);

}  // namespace zanthe
