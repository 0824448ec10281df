// A run without reduction split over threads: each value of c04 is a task
// of its own, since without reduction nothing passes from one value of c04
// to the next but whether the start values are still in use.
#pragma once

#include <cstdint>

#include "driver/options.h"
#include "driver/solution_printer.h"
#include "engine/search_state.h"

namespace zanthe::driver {

struct SplitOutcome {
    SearchCounters counters;
    bool complete = false;
};

// Runs the search that `state` is prepared for on `threads` threads and
// hands the solutions to `printer` in the order of the single-threaded run.
SplitOutcome RunSplit(SearchState& state, const Options& options, int threads, SolutionPrinter& printer);

}  // namespace zanthe::driver
