#include "driver/work_units.h"

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "driver/stop_signals.h"
#include "engine/search.h"

namespace zanthe::driver {

namespace {

// Bounds up to 1,056 (those of the fast engine's sets of a fixed width) are
// cut into values of c04 and c11; above them there would be too many units for what each is
// worth, so a unit is a whole value of c04 and all count alike.
constexpr std::int32_t kWidestPoolOfFineUnits = 2048;
// Up to U = 96 every unit's work is estimated by walks of its own. Above,
// the walks go down from each value of c04 (fewer the wider the pool, so
// that planning takes about a second at most), and that value's work is
// shared evenly among its values of c11 that place their cells.
constexpr std::int32_t kWidestPoolOfWalkedUnits = 128;

std::int32_t PoolWidth(const SearchState& state) { return state.highBound - state.lowBound - 1; }

bool FineUnits(const SearchState& state) { return PoolWidth(state) <= kWidestPoolOfFineUnits; }

// The first value of the loop of c11 in a fresh start.
std::int32_t FirstC11(const SearchState& state) { return state.lowBound + 1; }

// Hands the unit's solutions to the sink and ends the unit when the run is
// cancelled or a stop signal arrives.
class SinkHooks : public SearchHooks {
public:
    SinkHooks(const SearchState& state, UnitSink& sink, const std::atomic<bool>& cancelled)
        : state_(state), sink_(sink), cancelled_(cancelled) {}

    bool ReduceUpperBound() override { return false; }
    bool PumpEvents() override {
        return !cancelled_.load(std::memory_order_relaxed) && StopSignals::StopSignal() == 0;
    }
    bool ReportSolution() override { return sink_.Take(state_.cells); }
    const std::atomic<bool>* StopFlag() override { return StopSignals::Stopping(); }

private:
    const SearchState& state_;
    UnitSink& sink_;
    const std::atomic<bool>& cancelled_;
};

class NoSink : public UnitSink {
public:
    bool Take(const CubeCells&) override { return true; }
};

// The size of a unit's part of the search tree, estimated by walks from the
// unit down to level 0 along random branches (Knuth's estimate): at each
// level every value of the loop cell is tried with its dependents, and the
// marks that costs, times the product of the
// numbers of accepted values on the levels above, is added; the walk goes
// on under one accepted value. The average of many walks is the expected
// number of marks. The walks follow a fixed sequence of random numbers per
// unit, so that every shard of a run computes the same estimates.
class WorkEstimate {
public:
    static constexpr int kWalks = 24;

    explicit WorkEstimate(const SearchState& state, int walks = kWalks)
        : low_(state.lowBound), high_(state.highBound), walks_(walks) {
        if (high_ > low_) used_.assign(static_cast<std::size_t>(high_ - low_), 0);
    }

    double Of(const WorkUnit& unit) {
        free_.fill(0);
        double marks = 0;
        random_.seed(static_cast<std::uint32_t>(unit.c04 * 4099 + unit.c11.value_or(-1)));
        if (Place(kOuterLevel, unit.c04) == kPlaced) {
            for (int walk = 0; walk < walks_; ++walk) {
                if (unit.c11) {
                    if (Place(6, *unit.c11) == kPlaced) {
                        marks += Walk(5);
                        Remove(6);
                    }
                } else {
                    marks += Walk(6);
                }
            }
            Remove(kOuterLevel);
        }
        // Every unit costs a little, even one that finds nothing.
        return 1.0 + marks / walks_;
    }

    // Whether c11 and its dependents place under the value c04.
    bool Places(std::int32_t c04, std::int32_t c11) {
        free_.fill(0);
        bool placed = false;
        if (Place(kOuterLevel, c04) == kPlaced) {
            placed = Place(6, c11) == kPlaced;
            if (placed) Remove(6);
            Remove(kOuterLevel);
        }
        return placed;
    }

private:
    static constexpr int kPlaced = -1;

    // The marks of the levels from `level` down on one walk.
    double Walk(int level) {
        std::vector<std::int32_t>& accepted = accepted_[static_cast<std::size_t>(level)];
        accepted.clear();
        int count = 0;
        double marks = 0;
        for (std::int32_t v = low_ + 1; v < high_; ++v) {
            if (level == 3 && v <= free_[4]) continue;  // c09 must exceed c14
            const int placed = Place(level, v);
            if (placed == kPlaced) {
                marks += 1 + DependentCount(level);
                accepted.push_back(v);
                ++count;
                Remove(level);
            } else if (placed > 0) {
                marks += placed;
            }
        }
        if (count == 0 || level == 0) return marks;
        const std::int32_t v = accepted[random_() % static_cast<std::uint32_t>(count)];
        Place(level, v);
        marks += count * Walk(level - 1);
        Remove(level);
        return marks;
    }

    bool Free(std::int32_t v) const { return v > low_ && v < high_ && !used_[Index(v)]; }
    std::size_t Index(std::int32_t v) const { return static_cast<std::size_t>(v - low_); }

    // The loop cell of a level and its dependents: kPlaced, or the marks
    // spent before one was refused (0 when the loop cell was).
    int Place(int level, std::int32_t v) {
        if (!Free(v)) return 0;
        free_[level] = v;
        placed_[level].clear();
        Hold(level, v);
        for (const CellFormula& f : kFormulas) {
            if (f.level != level) continue;
            std::int32_t w = f.constant;
            for (int l = kOuterLevel; l >= level; --l) w += f.CoefficientOfLevel(l) * free_[l];
            if (!Free(w)) {
                const int marks = static_cast<int>(placed_[level].size());
                Remove(level);
                return marks;
            }
            Hold(level, w);
        }
        return kPlaced;
    }
    void Hold(int level, std::int32_t v) {
        used_[Index(v)] = 1;
        placed_[level].push_back(v);
    }
    void Remove(int level) {
        for (std::int32_t v : placed_[level]) used_[Index(v)] = 0;
        placed_[level].clear();
    }

    std::int32_t low_, high_;
    int walks_;
    std::vector<char> used_;
    std::array<std::vector<std::int32_t>, kLevelCount> accepted_;  // the accepted values of each level's loop
    std::array<std::int32_t, kLevelCount> free_{};
    std::array<std::vector<std::int32_t>, kLevelCount> placed_;
    std::mt19937 random_;
};

}  // namespace

std::vector<WorkUnit> WorkUnitsOf(const SearchState& state) {
    std::vector<WorkUnit> units;
    for (std::int32_t c04 = FirstC04(state);; ++c04) {
        if (state.freshStart == 0 || !FineUnits(state)) {
            units.push_back({c04, std::nullopt});
        } else {
            for (std::int32_t c11 = FirstC11(state);; c11 = NextLoopValue(c11)) {
                units.push_back({c04, c11});
                if (c11 == kLastLoopValue) break;
            }
        }
        if (c04 >= state.c04Slice.last) break;
    }
    return units;
}

std::vector<double> ExpectedWork(const SearchState& state, const std::vector<WorkUnit>& units) {
    if (!FineUnits(state)) return std::vector<double>(units.size(), 1.0);
    std::vector<double> work;
    work.reserve(units.size());
    if (PoolWidth(state) <= kWidestPoolOfWalkedUnits || !units.front().c11) {
        WorkEstimate estimate(state);
        for (const WorkUnit& unit : units) {
            if (StopSignals::StopSignal() != 0) return {};
            work.push_back(estimate.Of(unit));
        }
        return work;
    }
    // A walk costs about as much as the pool is wide, and there are as many
    // values of c04 as the pool is wide.
    const int walks = std::clamp(WorkEstimate::kWalks * kWidestPoolOfWalkedUnits * kWidestPoolOfWalkedUnits /
                                     (PoolWidth(state) * PoolWidth(state)),
                                 1, WorkEstimate::kWalks);
    WorkEstimate estimate(state, walks);
    for (std::size_t first = 0; first < units.size();) {
        if (StopSignals::StopSignal() != 0) return {};
        const std::int32_t c04 = units[first].c04;
        std::size_t end = first;
        std::vector<char> places;
        for (; end < units.size() && units[end].c04 == c04; ++end)
            places.push_back(estimate.Places(c04, *units[end].c11) ? 1 : 0);
        const double placing = static_cast<double>(std::count(places.begin(), places.end(), 1));
        const double whole = estimate.Of({c04, std::nullopt});
        for (const char p : places) work.push_back(1.0 + (p != 0 ? whole / placing : 0.0));
        first = end;
    }
    return work;
}

std::pair<std::size_t, std::size_t> ShardUnits(const std::vector<double>& work, std::int64_t k,
                                               std::int64_t n) {
    double total = 0;
    for (double w : work) total += w;
    // A unit belongs to the shard in whose part of the total work its
    // middle lies.
    auto firstOf = [&](std::int64_t shard) {
        const double from = total * static_cast<double>(shard - 1) / static_cast<double>(n);
        double before = 0;
        std::size_t i = 0;
        while (i < work.size() && before + work[i] / 2 < from) before += work[i++];
        return i;
    };
    return {firstOf(k), k == n ? work.size() : firstOf(k + 1)};
}

UnitOutcome RunUnit(const SearchState& prepared, SearchRun engine, const WorkUnit& unit,
                    std::int32_t freshStart, UnitSink& sink, const std::atomic<bool>& cancelled) {
    auto slice = [&](C04Slice::C11Loop loop) {
        SearchState state = prepared;
        state.freshStart = freshStart;
        state.c04Slice = {.hasFirst = true,
                          .first = unit.c04,
                          .last = unit.c04,
                          .c11Loop = loop,
                          .c11 = unit.c11.value_or(0)};
        return state;
    };
    SearchState state = slice(unit.c11 ? C04Slice::C11Loop::one : C04Slice::C11Loop::all);
    SinkHooks hooks(state, sink, cancelled);
    UnitOutcome outcome;
    outcome.complete = engine(state, hooks);
    outcome.counters = state.counters;
    outcome.freshStartAfter = state.freshStart;
    if (unit.c11 && *unit.c11 != FirstC11(prepared)) {
        SearchState outer = slice(C04Slice::C11Loop::none);
        NoSink none;
        SinkHooks outerHooks(outer, none, cancelled);
        engine(outer, outerHooks);
        outcome.counters.marks -= outer.counters.marks;
    }
    return outcome;
}

namespace {

// Ends its unit at the first solution, which it notes.
class FirstSolutionSink : public UnitSink {
public:
    bool Take(const CubeCells&) override {
        found = true;
        return false;
    }
    bool found = false;
};

}  // namespace

std::size_t FirstUnitWithASolution(const SearchState& prepared, SearchRun engine,
                                   const std::vector<WorkUnit>& units, std::size_t from, std::size_t end) {
    const std::atomic<bool> cancelled{false};
    for (std::size_t i = from; i < end; ++i) {
        FirstSolutionSink sink;
        const UnitOutcome outcome = RunUnit(prepared, engine, units[i], 1, sink, cancelled);
        if (sink.found) return i;
        if (!outcome.complete) break;
    }
    return end;
}

}  // namespace zanthe::driver
