// A second enumeration that tries all values of the loop cell of each inner
// level at once, with the free values of the pool held as machine words, as
// many as the upper bound needs: 1 to 32 words of a width fixed when
// compiled, and above U = 1,056 as many as the run's pool needs.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/search.h"

namespace zanthe {

// Whether the fast enumeration can run the state: every value the pool can
// index lies in -999,967 ... 1,000,033 (upper bounds up to 1,000,032, every
// bound the program accepts), and the processor has the bit instructions it
// relies on (popcnt, lzcnt, tzcnt, pext). RunFastSearch runs other states
// with RunSearch.
bool FastSearchFits(const SearchState& state);

// How the fast enumeration runs level 0. kWords: one loop at a time, with
// the sets in 64-bit words (every processor the fast enumeration runs on).
// kLanes: the loops of eight candidates of level 1 at once, each set in a
// lane of an AVX-512 register (two registers for the bounds 65 ... 96;
// processors with AVX-512 F, DQ, BW, VPOPCNTDQ and VBMI2); for the bounds
// 97 ... 288 one loop at a time with each set in one AVX-512 register, and
// above as kWords. Both give the same results.
enum class FastVariant { kWords, kLanes };

// Whether this processor runs the variant.
bool FastVariantRuns(FastVariant variant);

// The same enumeration as RunSearch, with the same contract and the same
// effects: the same solutions in the same order, the same hook calls, the
// same counters and the same cells and pool at every hook call. Levels 3 to 0
// test all values of their loop cell together; the pool and cells are
// written for the complete cubes only. Runs level 0 in lanes when the
// processor can. A reduction that brings the limits within narrower sets
// lets the run go on with those.
bool RunFastSearch(SearchState& state, SearchHooks& hooks);

// The same with the variant chosen; kLanes runs as kWords on a processor
// without AVX-512.
bool RunFastSearchWith(SearchState& state, SearchHooks& hooks, FastVariant variant);

// For a census: the fast enumeration without the loop values that cannot
// lead to a class leader (class_leader.h). It meets every solution that
// leads its class, in the same order as RunFastSearch, and far fewer of the
// others; its counters count only what it visits. A state the fast
// enumeration does not fit runs with RunSearch, which meets every solution.
bool RunLeaderSearch(SearchState& state, SearchHooks& hooks);
bool RunLeaderSearchWith(SearchState& state, SearchHooks& hooks, FastVariant variant);

// Where a run's time goes, level by level (indexed by level, 7 for c04 to 0
// for c44), for the benchmark.
struct LevelProfile {
    std::array<std::uint64_t, kLevelCount> loops{};       // loops the level ran (lanes count one each)
    std::array<std::uint64_t, kLevelCount> candidates{};  // free values the loops tried in their loop cell
    // The level whose own work runs now (kLevelCount before and after the
    // run), for a sampling timer to read; a level's own work leaves out
    // the levels below it.
    std::atomic<int> level{kLevelCount};
};

// RunFastSearchWith, counting into `profile`. The counting costs time: time
// the plain run.
bool RunFastSearchProfiled(SearchState& state, SearchHooks& hooks, FastVariant variant,
                           LevelProfile& profile);
// RunLeaderSearchWith, likewise.
bool RunLeaderSearchProfiled(SearchState& state, SearchHooks& hooks, FastVariant variant,
                             LevelProfile& profile);

}  // namespace zanthe
