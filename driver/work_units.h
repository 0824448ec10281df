// The work units of a split run: the parts into which a run without
// reduction is cut, in the order of the single run, and how much work each
// is expected to be.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "driver/run_settings.h"
#include "driver/unit_consumer.h"
#include "engine/search_state.h"

namespace zanthe::driver {

// One value of c04 and one of c11 (for a fresh start), or a whole value of
// c04 (while start values are in use, since each value of c04 then depends
// on where the one before left them, and for bounds above 1,056).
struct WorkUnit {
    std::int32_t c04 = 0;
    std::optional<std::int32_t> c11;
};

// The units of the run prepared in `state`, in the order of the single run.
std::vector<WorkUnit> WorkUnitsOf(const SearchState& state);

// How much work each unit is expected to be, in marks, estimated from a few
// random walks down the unit's part of the search tree; the same on every
// machine, so that every shard of a run cuts the units alike. Empty when a
// stop signal came first (at large bounds this takes seconds).
std::vector<double> ExpectedWork(const SearchState& state, const std::vector<WorkUnit>& units);

// The units [first, second) of shard k of n: contiguous, and as even in
// expected work as the units allow.
std::pair<std::size_t, std::size_t> ShardUnits(const std::vector<double>& work, std::int64_t k,
                                               std::int64_t n);

// What a unit's run hands on.
struct UnitOutcome {
    SearchCounters counters;
    std::int32_t freshStartAfter = 1;  // freshStart for the next unit
    bool complete = false;             // false when `cancelled` ended it
};

// Runs one unit with `engine` from a copy of the prepared state, with
// freshStart as the units before it left it, handing its solutions to
// `sink`; the unit ends early when `cancelled` is set. The counters are the
// unit's own share of the single run's: the marks of c04 and its dependents
// count only in the unit of the first value of c11.
UnitOutcome RunUnit(const SearchState& prepared, SearchRun engine, const WorkUnit& unit,
                    std::int32_t freshStart, UnitSink& sink, const std::atomic<bool>& cancelled);

// The first of units[from, end) that holds a solution, the units run again
// one after another, each only until its first solution, with freshStart
// 1; `end` when all are empty, or when a stop signal ended the search.
std::size_t FirstUnitWithASolution(const SearchState& prepared, SearchRun engine,
                                   const std::vector<WorkUnit>& units, std::size_t from, std::size_t end);

}  // namespace zanthe::driver
