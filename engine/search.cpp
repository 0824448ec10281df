#include "engine/search.h"

#include <utility>

namespace zanthe {

namespace {

// unwindLevel beyond the outermost level: every loop ends at once, freeing
// its cells on the way out. Used when a hook ends the run.
constexpr std::int32_t kAbandonRun = kLevelCount;

// The values of the free cells chosen so far, indexed by level.
using FreeCells = std::array<std::int32_t, kLevelCount>;

#define ZANTHE_INLINE [[gnu::always_inline]] inline

class Enumerator {
public:
    Enumerator(SearchState& state, SearchHooks& hooks)
        : s_(state), hooks_(hooks), pool_(state.valuePool.Entries()), poolFirst_(state.valuePool.First()),
          marks_(state.counters.marks) {
        RefreshLimits();
    }

    bool Run() {
        RunOuterLevel();
        s_.counters.marks = marks_;
        const bool abandoned = unwindLevel_ == kAbandonRun;
        s_.unwindLevel = 0;
        return !abandoned;
    }

private:
    template <int Level>
    static constexpr auto kDependents = DependentsOf<Level>();

    template <int Level>
    using OuterParts = std::array<std::int32_t, kDependents<Level>.size()>;

    // The limits change only in the solution step, which refreshes the copy
    // the loops test against.
    void RefreshLimits() {
        low_ = s_.lowBound;
        const std::int64_t span = std::int64_t{s_.highBound} - s_.lowBound - 1;
        span_ = static_cast<std::uint64_t>(span > 0 ? span : 0);
    }

    // The part of each dependent's formula that the outer free cells fix;
    // the loop adds coefficient * loop value per candidate.
    template <int Level>
    static OuterParts<Level> OuterPartsOf(const FreeCells& free) {
        OuterParts<Level> part{};
        for (std::size_t i = 0; i < part.size(); ++i) {
            std::int32_t sum = kDependents<Level>[i].constant;
            for (int lvl = kOuterLevel; lvl > Level; --lvl)
                sum += kDependents<Level>[i].CoefficientOfLevel(lvl) * free[lvl];
            part[i] = sum;
        }
        return part;
    }

    ZANTHE_INLINE std::int32_t& PoolEntry(std::int32_t v) const { return pool_[v - poolFirst_]; }
    // Whether a dependent may take w: strictly between the limits and free.
    // One branch instead of two: a value outside the limits reads the first
    // entry instead (the index is masked to 0), and the result ignores it.
    ZANTHE_INLINE bool Accepts(std::int32_t w) const {
        const std::uint64_t inRange = static_cast<std::uint64_t>(w - low_ - 1) < span_;
        const std::uint64_t index = static_cast<std::uint64_t>(w - poolFirst_) & (0 - inRange);
        return (static_cast<std::uint64_t>(pool_[index]) & inRange) != 0;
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
            s_.counters.marks = marks_;
            if (!RunSolutionStep(s_, hooks_)) s_.unwindLevel = kAbandonRun;
            unwindLevel_ = s_.unwindLevel;
            RefreshLimits();
        }
    }

    // Step 7 of a level: after an unwind to an outer level the loop ends at
    // once; otherwise unwinding is over and the loop may go on.
    template <int Level>
    ZANTHE_INLINE bool Unwinding() {
        if (unwindLevel_ > Level) return true;
        if (unwindLevel_ != 0) {
            unwindLevel_ = 0;
            s_.unwindLevel = 0;
        }
        return false;
    }

    // Level 7: c04 counts up from its first value to 32 and is marked
    // without a test; its complement c01 decides.
    void RunOuterLevel() {
        constexpr int kLevel = kOuterLevel;
        FreeCells free{};
        std::int32_t v = s_.freshStart != 0 ? s_.lowBound + 1 : s_.startValues.c04;
        for (;;) {
            s_.cells[kLoopCell[kLevel]] = v;
            free[kLevel] = v;
            PoolEntry(v) = 0;
            ++marks_;
            PlaceFrom<kLevel, 0>(OuterPartsOf<kLevel>(free), free);
            PoolEntry(v) = 1;

            if (Unwinding<kLevel>() || v >= 32) return;
            ++v;
        }
    }

    template <int Level>
    std::int32_t FirstValue() {
        if constexpr (Level >= 3) {
            if (s_.freshStart == 0) {
                const StartValues& start = s_.startValues;
                if constexpr (Level == 6) return start.c11;
                if constexpr (Level == 5) return start.c10;
                if constexpr (Level == 4) return start.c14;
                if constexpr (Level == 3) return start.c09;
            }
        }
        return s_.lowBound + 1;
    }

    template <int Level>
    ZANTHE_INLINE bool LoopCellPasses(std::int32_t v, const FreeCells& free) const {
        if constexpr (Level == 3) {
            if (v <= free[4]) return false;  // c09 must exceed c14
        }
        return PoolEntry(v) != 0;
    }

    // Levels 6 to 0: one free cell, tested, then its dependents. Each level
    // is a function of its own, so that its loop keeps its values in
    // registers.
    template <int Level>
    [[gnu::noinline]] void RunLevel(FreeCells free) {
        const OuterParts<Level> part = OuterPartsOf<Level>(free);
        std::int32_t v = FirstValue<Level>();
        if constexpr (Level == 3) s_.freshStart = 1;
        for (;;) {
            s_.cells[kLoopCell[Level]] = v;
            TryCandidate<Level>(part, free, v);
            if (Unwinding<Level>() || v == kLastLoopValue) return;
            v = NextLoopValue(v);
        }
    }

    template <int Level>
    ZANTHE_INLINE void TryCandidate(const OuterParts<Level>& part, FreeCells& free, std::int32_t v) {
        free[Level] = v;
        if (!LoopCellPasses<Level>(v, free)) return;
        PoolEntry(v) = 0;
        ++marks_;
        if (ContinueAfterWorkingDisplay<Level>()) PlaceFrom<Level, 0>(part, free);
        PoolEntry(v) = 1;
    }

    // Levels 5 and 4 show the working values and let the window breathe
    // for every accepted value of c10 and c14.
    template <int Level>
    bool ContinueAfterWorkingDisplay() {
        if constexpr (Level == 5 || Level == 4) {
            ++s_.counters.workingDisplays;
            s_.counters.marks = marks_;
            hooks_.ShowWorkingValues();
            if (!hooks_.PumpEvents()) {
                unwindLevel_ = s_.unwindLevel = kAbandonRun;
                return false;
            }
        }
        return true;
    }

    SearchState& s_;
    SearchHooks& hooks_;
    // Copies of what the loops read at every candidate, in types that the
    // stores into cells and pool entries cannot alias, so that they stay
    // in registers.
    std::int32_t* const pool_;       // the value pool's entries
    const std::int64_t poolFirst_;   // the value of the first entry
    std::int64_t low_ = 0;           // lowBound
    std::uint64_t span_ = 0;         // highBound - lowBound - 1, at least 0
    std::int64_t unwindLevel_ = 0;   // unwindLevel
    std::uint64_t marks_;            // counters.marks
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
}

}  // namespace zanthe
