#include "engine/search.h"

#include "engine/candidate_loop.h"
#include "engine/refusal_counts.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace zanthe {

namespace {

using namespace detail;

class Enumerator : CandidateLoop {
public:
    Enumerator(SearchState& state, SearchHooks& hooks)
        : CandidateLoop(state, hooks), refusals_(state) {}

    bool Run() {
        RunOuterLevel();
        return Finish();
    }

private:
    template <int Level>
    static constexpr auto kDependents = DependentsOf<Level>();

    // The values of a level's dependents before its loop value is added;
    // empty below level 0.
    template <int Level>
    using OuterParts = std::array<std::int32_t, kDependents<Level>.size()>;

    // What a level's loop reads: the parts of its own dependents, and those
    // of the next level summed over the levels above the next, so that a
    // descent only adds the loop value's term instead of summing every
    // formula again from all the free cells.
    template <int Level>
    struct LevelParts {
        OuterParts<Level> own;
        OuterParts<Level - 1> next;
    };

    // Each dependent's formula summed over the free cells of the levels
    // above `Above`. Unrolled from the table, so that only the nonzero
    // coefficients cost anything.
    template <int Level, int Above>
    static OuterParts<Level> PartsAbove(const FreeCells& free) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return OuterParts<Level>{PartAbove<Level, Above, I>(free)...};
        }(std::make_index_sequence<kDependents<Level>.size()>{});
    }

    template <int Level, int Above, std::size_t I>
    ZANTHE_INLINE static std::int32_t PartAbove(const FreeCells& free) {
        constexpr CellFormula f = kDependents<Level>[I];
        return [&]<int... K>(std::integer_sequence<int, K...>) {
            return (f.constant + ... + (f.CoefficientOfLevel(Above + 1 + K) * free[Above + 1 + K]));
        }(std::make_integer_sequence<int, kOuterLevel - Above>{});
    }

    // The parts of the next level once this level's loop value v is known.
    template <int Level>
    ZANTHE_INLINE static OuterParts<Level - 1> NextParts(const LevelParts<Level>& parts, std::int32_t v) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return OuterParts<Level - 1>{(parts.next[I] + kDependents<Level - 1>[I].CoefficientOfLevel(Level) * v)...};
        }(std::make_index_sequence<kDependents<Level - 1>.size()>{});
    }

    // Places dependent I of the level and, when it is accepted, the ones
    // after it and then everything deeper; frees it again on the way back,
    // so the values of a level are freed in the reverse order of placing.
    template <int Level, std::size_t I>
    ZANTHE_INLINE void PlaceFrom(const LevelParts<Level>& parts, FreeCells& free) {
        if constexpr (I == kDependents<Level>.size()) {
            marks_ += I;
            Descend<Level>(parts, free);
        } else {
            constexpr CellFormula f = kDependents<Level>[I];
            const std::int32_t w = parts.own[I] + f.CoefficientOfLevel(Level) * free[Level];
            if (!refusals_.Allows(w)) {
                marks_ += I;
                return;
            }
            Take(w);
            s_.cells[f.cell] = w;
            PlaceFrom<Level, I + 1>(parts, free);
            GiveBack(w);
        }
    }

    // All cells of the level are placed: go one level deeper, or at level 0
    // run the solution step.
    template <int Level>
    ZANTHE_INLINE void Descend(const LevelParts<Level>& parts, FreeCells& free) {
        if constexpr (Level > 0) {
            RunLevel<Level - 1>(NextParts<Level>(parts, free[Level]), free);
        } else {
            SolutionStep();
            refusals_.MoveLimits(s_.lowBound, s_.highBound);
        }
    }

    // A value placed in a cell, or given back: in the pool and in the
    // refusal counts.
    ZANTHE_INLINE void Take(std::int32_t v) {
        PoolEntry(v) = 0;
        refusals_.Hold(v);
    }
    ZANTHE_INLINE void GiveBack(std::int32_t v) {
        PoolEntry(v) = 1;
        refusals_.Release(v);
    }

    // Level 7: c04 counts up from its first value to 32 and is marked
    // without a test; its complement c01 decides.
    void RunOuterLevel() {
        constexpr int kLevel = kOuterLevel;
        FreeCells free{};
        const LevelParts<kLevel> parts{PartsAbove<kLevel, kLevel>(free), PartsAbove<kLevel - 1, kLevel>(free)};
        std::int32_t v = FirstValue<kLevel>();
        for (;;) {
            s_.cells[kLoopCell[kLevel]] = v;
            free[kLevel] = v;
            Take(v);
            ++marks_;
            PlaceFrom<kLevel, 0>(parts, free);
            GiveBack(v);

            if (Unwinding<kLevel>() || LastOuterValue(v)) return;
            ++v;
        }
    }

    // Levels 6 to 0: one free cell, tested, then its dependents. The loop
    // takes x and then 65 - x for x rising to 32, whose partner 33 ends it
    // (NextLoopValue's order), so that it needs no test of which half a
    // value is in. Each level is a function of its own, so that its loop
    // keeps its values in registers.
    template <int Level>
    [[gnu::noinline]] void RunLevel(const OuterParts<Level> own, FreeCells free) {
        if constexpr (Level == 6) {
            if (SkipsC11Loop()) return;
        }
        if constexpr (Level == 0) {
            if (StopAsked()) return;
        }
        const LevelParts<Level> parts{own, PartsAbove<Level - 1, Level>(free)};
        std::int32_t x = FirstValue<Level>();
        if constexpr (Level == 3) s_.freshStart = 1;
        if constexpr (Level == 6) {
            if (s_.c04Slice.c11Loop == C04Slice::C11Loop::one) {
                EndsLoop<Level>(parts, free, x);
                s_.cells[kLoopCell[Level]] = x;
                return;
            }
        }
        if (x >= kLastLoopValue) {  // a start value in the middle or above it
            if (EndsLoop<Level>(parts, free, x)) return;
            if (x == kLastLoopValue) {
                s_.cells[kLoopCell[Level]] = x;
                return;
            }
            x = NextLoopValue(x);
        }
        // Every level places complement pairs (c04 with c01, c11 with c59,
        // ...), so at each loop test x and 65 - x are free or taken
        // together; and each candidate gives back all it took, so which
        // values are free is known before the loop starts. The free x are
        // read from a word of bits, 64 at a time, so that a taken value
        // costs no test and no branch the processor cannot foresee.
        for (std::int32_t base = x; base < kLastLoopValue; base += 64) {
            for (std::uint64_t bits = FreeValuesFrom(base); bits != 0; bits &= bits - 1) {
                const std::int32_t v = base + std::countr_zero(bits);
                if (EndsLoop<Level>(parts, free, v)) return;
                if (EndsLoop<Level>(parts, free, 65 - v)) return;
            }
        }
        s_.cells[kLoopCell[Level]] = kLastLoopValue;
    }

    // Bit i set when base + i is free and at most 32.
    std::uint64_t FreeValuesFrom(std::int32_t base) const {
        const std::int32_t count = std::min(64, kLastLoopValue - base);
        std::uint64_t bits = 0;
        for (std::int32_t i = 0; i < count; ++i)
            bits |= static_cast<std::uint64_t>(PoolEntry(base + i) != 0) << i;
        return bits;
    }

    // Tries v in the level's loop cell; true when the loop must end, after
    // an unwind to an outer level or when a hook ended the run. Only an
    // accepted value can lead to either, so a refused one ends no loop.
    // The loop cell passes through every value of the loop's order, taken
    // ones included, but nothing reads it before a value is accepted or the
    // loop has ended, so it is written only then.
    template <int Level>
    ZANTHE_INLINE bool EndsLoop(const LevelParts<Level>& parts, FreeCells& free, std::int32_t v) {
        if (!LoopCellPasses<Level>(v, free)) return false;
        s_.cells[kLoopCell[Level]] = v;
        free[Level] = v;
        Take(v);
        ++marks_;
        if (ContinueAfterWorkingDisplay<Level>()) PlaceFrom<Level, 0>(parts, free);
        GiveBack(v);
        return Unwinding<Level>();
    }

    RefusalCounts refusals_;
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
