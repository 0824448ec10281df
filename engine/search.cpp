#include "engine/search.h"

#include <utility>

namespace zanthe {

namespace {

// unwindLevel beyond the outermost level: every loop ends at once, freeing
// its cells on the way out. Used when a hook ends the run.
constexpr std::int32_t kAbandonRun = kLevelCount;

// The values of the free cells chosen so far, indexed by level.
using FreeCells = std::array<std::int32_t, kLevelCount>;

class Enumerator {
public:
    Enumerator(SearchState& state, SearchHooks& hooks) : s_(state), hooks_(hooks) {}

    bool Run() {
        RunOuterLevel();
        const bool abandoned = s_.unwindLevel == kAbandonRun;
        s_.unwindLevel = 0;
        return !abandoned;
    }

private:
    template <int Level>
    static constexpr auto kDependents = DependentsOf<Level>();

    // The part of each dependent's formula that the outer free cells fix;
    // the loop adds coefficient * loop value per candidate.
    template <int Level>
    static auto OuterParts(const FreeCells& free) {
        std::array<std::int32_t, kDependents<Level>.size()> part{};
        for (std::size_t i = 0; i < part.size(); ++i) {
            std::int32_t sum = kDependents<Level>[i].constant;
            for (int lvl = kOuterLevel; lvl > Level; --lvl)
                sum += kDependents<Level>[i].CoefficientOfLevel(lvl) * free[lvl];
            part[i] = sum;
        }
        return part;
    }

    bool Accepts(std::int32_t w) const {
        return s_.lowBound < w && w < s_.highBound && s_.valuePool.IsFree(w);
    }

    void Mark(std::int32_t v) {
        s_.valuePool.Mark(v);
        ++s_.counters.marks;
    }

    // Places the dependents of a level in order, stopping at the first one
    // refused; returns how many were placed. Their values go to `placed`.
    template <int Level, std::size_t... I>
    int PlaceDependents(const auto& part, std::int32_t v, auto& placed, std::index_sequence<I...>) {
        int count = 0;
        auto place = [&](const CellFormula& f, std::int32_t outer) {
            const std::int32_t w = outer + f.CoefficientOfLevel(Level) * v;
            if (!Accepts(w)) return false;
            Mark(w);
            s_.cells[f.cell] = w;
            placed[count++] = w;
            return true;
        };
        (place(kDependents<Level>[I], part[I]) && ...);
        return count;
    }

    template <int Level>
    int PlaceDependents(const auto& part, std::int32_t v, auto& placed) {
        return PlaceDependents<Level>(part, v, placed,
                                      std::make_index_sequence<kDependents<Level>.size()>{});
    }

    void ReleaseInReverse(const auto& placed, int count) {
        for (int i = count; i-- > 0;) s_.valuePool.Release(placed[i]);
    }

    // Level 7: c04 counts up from its first value to 32 and is marked
    // without a test; its complement c01 decides.
    void RunOuterLevel() {
        constexpr int kLevel = kOuterLevel;
        FreeCells free{};
        std::int32_t v = s_.freshStart != 0 ? s_.lowBound + 1 : s_.startValues.c04;
        for (;;) {
            s_.cells[kLoopCell[kLevel]] = v;
            Mark(v);
            free[kLevel] = v;
            const auto part = OuterParts<kLevel>(free);
            std::array<std::int32_t, kDependents<kLevel>.size()> placed;
            const int count = PlaceDependents<kLevel>(part, v, placed);
            if (count == static_cast<int>(placed.size())) RunLevel<kLevel - 1>(free);
            ReleaseInReverse(placed, count);
            s_.valuePool.Release(v);

            if (s_.unwindLevel > kLevel) return;
            s_.unwindLevel = 0;
            if (v >= 32) return;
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
    bool LoopCellPasses(std::int32_t v, const FreeCells& free) const {
        if constexpr (Level == 3) {
            if (v <= free[4]) return false;  // c09 must exceed c14
        }
        return s_.valuePool.IsFree(v);
    }

    // Levels 6 to 0: one free cell, tested, then its dependents.
    template <int Level>
    void RunLevel(FreeCells free) {
        const auto part = OuterParts<Level>(free);
        std::int32_t v = FirstValue<Level>();
        if constexpr (Level == 3) s_.freshStart = 1;
        for (;;) {
            s_.cells[kLoopCell[Level]] = v;
            if (LoopCellPasses<Level>(v, free)) {
                Mark(v);
                if (ContinueAfterWorkingDisplay<Level>()) {
                    std::array<std::int32_t, kDependents<Level>.size()> placed;
                    const int count = PlaceDependents<Level>(part, v, placed);
                    if (count == static_cast<int>(placed.size())) {
                        if constexpr (Level > 0) {
                            free[Level] = v;
                            RunLevel<Level - 1>(free);
                        } else if (!RunSolutionStep(s_, hooks_)) {
                            s_.unwindLevel = kAbandonRun;
                        }
                    }
                    ReleaseInReverse(placed, count);
                }
                s_.valuePool.Release(v);
            }

            if (s_.unwindLevel > Level) return;
            s_.unwindLevel = 0;
            if (v == kLastLoopValue) return;
            v = NextLoopValue(v);
        }
    }

    // Levels 5 and 4 show the working values and let the window breathe
    // for every accepted value of c10 and c14.
    template <int Level>
    bool ContinueAfterWorkingDisplay() {
        if constexpr (Level == 5 || Level == 4) {
            ++s_.counters.workingDisplays;
            hooks_.ShowWorkingValues();
            if (!hooks_.PumpEvents()) {
                s_.unwindLevel = kAbandonRun;
                return false;
            }
        }
        return true;
    }

    SearchState& s_;
    SearchHooks& hooks_;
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
