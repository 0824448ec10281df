#include "engine/search.h"

#include "engine/candidate_loop.h"

#include <utility>

namespace zanthe {

namespace {

using namespace detail;

class Enumerator : CandidateLoop {
public:
    Enumerator(SearchState& state, SearchHooks& hooks) : CandidateLoop(state, hooks) {}

    bool Run() {
        RunOuterLevel();
        return Finish();
    }

private:
    template <int Level>
    static constexpr auto kDependents = DependentsOf<Level>();

    template <int Level>
    using OuterParts = std::array<std::int32_t, kDependents<Level>.size()>;

    // The part of each dependent's formula that the outer free cells fix;
    // the loop adds coefficient * loop value per candidate. Unrolled from
    // the table, so that only the nonzero coefficients cost anything.
    template <int Level>
    static OuterParts<Level> OuterPartsOf(const FreeCells& free) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return OuterParts<Level>{OuterPart<Level, I>(free)...};
        }(std::make_index_sequence<kDependents<Level>.size()>{});
    }

    template <int Level, std::size_t I>
    ZANTHE_INLINE static std::int32_t OuterPart(const FreeCells& free) {
        constexpr CellFormula f = kDependents<Level>[I];
        return [&]<int... K>(std::integer_sequence<int, K...>) {
            return (f.constant + ... + (f.CoefficientOfLevel(Level + 1 + K) * free[Level + 1 + K]));
        }(std::make_integer_sequence<int, kOuterLevel - Level>{});
    }

    // Places dependent I of the level and, when it is accepted, the ones
    // after it and then everything deeper; frees it again on the way back,
    // so the values of a level are freed in the reverse order of placing.
    template <int Level, std::size_t I>
    ZANTHE_INLINE void PlaceFrom(const OuterParts<Level>& part, FreeCells& free) {
        if constexpr (I == kDependents<Level>.size()) {
            marks_ += I;
            Descend<Level>(free);
        } else {
            constexpr CellFormula f = kDependents<Level>[I];
            const std::int32_t w = part[I] + f.CoefficientOfLevel(Level) * free[Level];
            if (!Accepts(w)) {
                marks_ += I;
                return;
            }
            PoolEntry(w) = 0;
            s_.cells[f.cell] = w;
            PlaceFrom<Level, I + 1>(part, free);
            PoolEntry(w) = 1;
        }
    }

    // All cells of the level are placed: go one level deeper, or at level 0
    // run the solution step.
    template <int Level>
    ZANTHE_INLINE void Descend(FreeCells& free) {
        if constexpr (Level > 0) {
            RunLevel<Level - 1>(free);
        } else {
            SolutionStep();
        }
    }

    // Level 7: c04 counts up from its first value to 32 and is marked
    // without a test; its complement c01 decides.
    void RunOuterLevel() {
        constexpr int kLevel = kOuterLevel;
        FreeCells free{};
        std::int32_t v = FirstValue<kLevel>();
        for (;;) {
            s_.cells[kLoopCell[kLevel]] = v;
            free[kLevel] = v;
            PoolEntry(v) = 0;
            ++marks_;
            PlaceFrom<kLevel, 0>(OuterPartsOf<kLevel>(free), free);
            PoolEntry(v) = 1;

            if (Unwinding<kLevel>() || LastOuterValue(v)) return;
            ++v;
        }
    }

    // Levels 6 to 0: one free cell, tested, then its dependents. The loop
    // takes x and then 65 - x for x rising to 32, whose partner 33 ends it
    // (NextLoopValue's order), so that it needs no test of which half a
    // value is in. Each level is
    // a function of its own, so that its loop keeps its values in registers.
    template <int Level>
    [[gnu::noinline]] void RunLevel(FreeCells free) {
        const OuterParts<Level> part = OuterPartsOf<Level>(free);
        std::int32_t x = FirstValue<Level>();
        if constexpr (Level == 3) s_.freshStart = 1;
        if (x >= kLastLoopValue) {  // a start value in the middle or above it
            if (EndsLoop<Level>(part, free, x) || x == kLastLoopValue) return;
            x = NextLoopValue(x);
        }
        for (; x < kLastLoopValue; ++x) {
            if (EndsLoop<Level>(part, free, x)) return;
            if (EndsLoop<Level>(part, free, 65 - x)) return;
        }
    }

    // Tries v in the level's loop cell; true when the loop must end, after
    // an unwind to an outer level or when a hook ended the run. Only an
    // accepted value can lead to either, so a refused one ends no loop.
    template <int Level>
    ZANTHE_INLINE bool EndsLoop(const OuterParts<Level>& part, FreeCells& free, std::int32_t v) {
        s_.cells[kLoopCell[Level]] = v;
        free[Level] = v;
        if (!LoopCellPasses<Level>(v, free)) return false;
        PoolEntry(v) = 0;
        ++marks_;
        if (ContinueAfterWorkingDisplay<Level>()) PlaceFrom<Level, 0>(part, free);
        PoolEntry(v) = 1;
        return Unwinding<Level>();
    }
};

// The cells of each level in the order the reduction compares them: the
// loop cell, then its dependents.
template <int Level>
int FirstLevelHolding(const CubeCells& cells, std::int32_t h, std::int32_t l) {
    auto holds = [&](int cell) { return cells[cell] == h || cells[cell] == l; };
    if (holds(kLoopCell[Level])) return Level;
    for (const CellFormula& f : DependentsOf<Level>())
        if (holds(f.cell)) return Level;
    if constexpr (Level > 1)
        return FirstLevelHolding<Level - 1>(cells, h, l);
    else
        return 0;
}

}  // namespace

bool RunSearch(SearchState& state, SearchHooks& hooks) { return Enumerator(state, hooks).Run(); }

std::int32_t NeededUpperBound(const SearchState& state) {
    const ValuePool& pool = state.valuePool;
    for (std::int32_t i = state.smallestUpperBound; i > state.lowBound; --i)
        if (!pool.IsFree(i) || !pool.IsFree(65 - i)) return i;
    return state.lowBound;
}

int UnwindLevelFor(const CubeCells& cells, std::int32_t h) {
    return FirstLevelHolding<kOuterLevel>(cells, h, 65 - h);
}

bool RunSolutionStep(SearchState& state, SearchHooks& hooks) {
    if (hooks.ReduceUpperBound()) {
        const std::int32_t m = NeededUpperBound(state);
        if (m < state.smallestUpperBound) state.smallestUpperBound = m;
        const std::int32_t h = state.smallestUpperBound;
        state.unwindLevel = UnwindLevelFor(state.cells, h);
        state.highBound = h;
        state.lowBound = 65 - h;
    }
    ++state.solutionCount;
    hooks.ShowStopTime();
    if (!hooks.ReportSolution()) return false;
    return hooks.PumpEvents();
}

void PrepareSearchState(SearchState& state, std::int32_t upperBound, const StartValues* start) {
    state.cells = CubeCells{};
    state.unwindLevel = 0;
    state.freshStart = 1;
    if (start != nullptr) {
        state.startValues = *start;
        state.freshStart = 0;
    }
    state.highBound = upperBound + 1;
    state.lowBound = 65 - state.highBound;
    if (state.lowBound <= state.highBound)
        state.valuePool = ValuePool(state.lowBound, state.highBound);
    else
        state.valuePool = ValuePool(state.highBound - 1, state.lowBound + 1);
    state.smallestUpperBound = state.highBound;
    state.counters = SearchCounters{};
    state.c04Slice = C04Slice{};
}

}  // namespace zanthe
