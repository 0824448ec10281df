// A run without reduction cut into work units (one value of c04 and one of
// c11 each, see work_units.h) and run on several threads. Without
// reduction nothing passes from one unit to the next but whether the start
// values are still in use, so the units run in any order; their solutions
// reach the consumer in the order of the single-threaded run.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "driver/run_settings.h"
#include "driver/unit_consumer.h"
#include "driver/work_units.h"
#include "engine/search_state.h"

namespace zanthe::driver {

// The units of a split run, and the part of them that this run (or shard)
// runs.
struct SplitPlan {
    std::vector<WorkUnit> units;
    std::vector<double> work;  // expected work of each unit
    std::size_t first = 0;     // this run's units: first ... end - 1
    std::size_t end = 0;
};

SplitPlan PlanSplit(const SearchState& state, const RunSettings& settings);

// How far a split run (or one shard of it) has come: the units combined in
// order, and what they counted.
struct SplitPosition {
    std::uint64_t unitsDone = 0;
    std::int32_t freshStart = 1;  // for the next unit
    SearchCounters counters;
};

struct SplitOutcome {
    SplitPosition position;
    // The position's counters and those of the unit an interrupted run
    // printed in part: what the run's summary counts.
    SearchCounters counters;
    bool complete = false;
};

// Called on the main thread each time a unit has been combined, and with
// `now` set before an interrupted run combines the part of a unit it has,
// and at the end. False when the progress could not be kept (an output or
// the checkpoint could not be written): the run then ends at once.
using SaveProgress = std::function<bool(const SplitPosition& position, bool now)>;

// Runs the plan's units of the search that `state` is prepared for from
// `from` (a checkpoint's position, or the start) on the settings' threads;
// ends early when a stop signal arrives or the consumer refuses a unit.
SplitOutcome RunSplit(const SearchState& state, const RunSettings& settings, const SplitPlan& plan,
                      UnitConsumer& consumer, const SplitPosition& from, const SaveProgress& save);

}  // namespace zanthe::driver
