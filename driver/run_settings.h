// What a search run does, settled once from the command line (SettingsOf
// in commands.h makes them from the parsed options). The parts that carry
// the run out, the split run, the checkpoint, the printer and the work
// units, take these settings and never the command line.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/fast_search.h"
#include "engine/search.h"

namespace zanthe::driver {

// The search a run uses: the fast engine, its search for class leaders
// only, or the reference engine.
using SearchRun = bool (*)(SearchState&, SearchHooks&);

struct RunSettings {
    std::int32_t upperBound = 64;
    std::optional<StartValues> start;  // like the marked boxes with "start search from ..." on
    bool reduce = true;                // like "reduce upper bound"
    std::optional<std::int64_t> maxSolutions;
    bool json = false;      // JSON Lines instead of text
    bool quiet = false;     // only the summary
    bool progress = false;  // the live progress line on standard error
    SearchRun engine = RunFastSearch;
    int threads = 1;
    bool split = false;  // cut into work units: on several threads, as a shard or with a checkpoint
    // The K-th of N contiguous slices of the split run's units.
    std::int64_t shard = 1;
    std::int64_t shards = 1;
    bool census = false;       // counts all cubes and classes by needed bound
    bool classes = false;      // the census keeps its classes, for the classes file
    bool lineClasses = false;  // and its line classes
    bool leadersOnly = false;  // the run meets only what can hold a class leader
    bool checkpoint = false;   // keeps a checkpoint
};

}  // namespace zanthe::driver
