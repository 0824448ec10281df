// The fast enumeration against the per-candidate one: both run the same
// setups, and everything a hook can see at each call, and the state at the
// end, must agree. Every case runs once for each way the fast enumeration
// can run level 0, each chosen explicitly; a way this processor lacks is
// skipped.
#include "engine/fast_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "recording_hooks.h"

namespace zanthe {
namespace {

using testing::kDefaultStart;

// The whole state as a hook sees it.
struct Snapshot {
    std::string event;
    CubeCells cells;
    std::vector<std::int32_t> pool;
    std::int32_t lowBound;
    std::int32_t highBound;
    std::int64_t solutionCount;
    std::int32_t freshStart;
    std::int32_t smallestUpperBound;
    std::int32_t unwindLevel;
    std::uint64_t marks;
    std::uint64_t workingDisplays;

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot Take(const SearchState& s, std::string event) {
    Snapshot snap{std::move(event),
                  s.cells,
                  {},
                  s.lowBound,
                  s.highBound,
                  s.solutionCount,
                  s.freshStart,
                  s.smallestUpperBound,
                  s.unwindLevel,
                  s.counters.marks,
                  s.counters.workingDisplays};
    for (std::int32_t v = s.valuePool.First(); v <= s.valuePool.Last(); ++v)
        snap.pool.push_back(s.valuePool.IsFree(v) ? 1 : 0);
    return snap;
}

std::string Describe(const Snapshot& s) {
    std::ostringstream out;
    out << s.event << ": limits " << s.lowBound << " " << s.highBound << ", solutions " << s.solutionCount
        << ", freshStart " << s.freshStart << ", smallest " << s.smallestUpperBound << ", unwind "
        << s.unwindLevel << ", marks " << s.marks << ", displays " << s.workingDisplays << "\n  cells";
    for (int k = 1; k <= kCellCount; ++k) out << " " << s.cells[k];
    out << "\n  pool ";
    for (std::int32_t e : s.pool) out << e;
    return out.str();
}

// How a run is set up and when its hooks end it.
struct RunSetup {
    std::int32_t upperBound;
    bool reduce;
    std::optional<StartValues> start;
    int pumpsAllowed = -1;    // the pump that returns false; -1: none does
    int reportsAllowed = -1;  // the report that returns false; -1: none does
    C04Slice slice = {};      // the whole run unless set
};

class SnapshotHooks : public SearchHooks {
public:
    SnapshotHooks(const SearchState& state, const RunSetup& setup) : state_(state), setup_(setup) {}

    bool ReduceUpperBound() override {
        trace.push_back(Take(state_, "reduce?"));
        return setup_.reduce;
    }
    void ShowWorkingValues() override { trace.push_back(Take(state_, "working")); }
    bool PumpEvents() override {
        trace.push_back(Take(state_, "pump"));
        return ++pumps_ != setup_.pumpsAllowed;
    }
    void ShowStopTime() override { trace.push_back(Take(state_, "stop time")); }
    bool ReportSolution() override {
        trace.push_back(Take(state_, "report"));
        return ++reports_ != setup_.reportsAllowed;
    }

    std::vector<Snapshot> trace;

private:
    const SearchState& state_;
    const RunSetup& setup_;
    int pumps_ = 0;
    int reports_ = 0;
};

struct Trace {
    bool exhausted;
    std::vector<Snapshot> calls;  // at every hook call, then the state at the end
};

template <class Engine>
Trace Record(Engine engine, const RunSetup& setup) {
    SearchState state;
    PrepareSearchState(state, setup.upperBound, setup.start ? &*setup.start : nullptr);
    state.c04Slice = setup.slice;
    SnapshotHooks hooks(state, setup);
    const bool exhausted = engine(state, hooks);
    hooks.trace.push_back(Take(state, "end"));
    return {exhausted, std::move(hooks.trace)};
}

std::string Name(const RunSetup& s) {
    std::ostringstream out;
    out << "U=" << s.upperBound << (s.reduce ? " reduce" : " no reduce");
    if (s.start)
        out << " start c04=" << s.start->c04 << " c11=" << s.start->c11 << " c10=" << s.start->c10
            << " c14=" << s.start->c14 << " c09=" << s.start->c09;
    out << " pumps " << s.pumpsAllowed << " reports " << s.reportsAllowed;
    if (s.slice.hasFirst) out << " slice c04 " << s.slice.first << "..." << s.slice.last;
    if (s.slice.c11Loop == C04Slice::C11Loop::one) out << " c11 " << s.slice.c11;
    if (s.slice.c11Loop == C04Slice::C11Loop::none) out << " no c11";
    return out.str();
}

// Runs the per-candidate engine, the yardstick, and the fast one. Returns
// the reference's trace for further checks.
template <class FastEngine>
Trace ExpectSameRun(FastEngine fastEngine, const RunSetup& setup) {
    const Trace reference = Record(RunSearch, setup);
    const Trace fast = Record(fastEngine, setup);
    EXPECT_EQ(fast.exhausted, reference.exhausted) << Name(setup);
    const std::size_t n = std::min(reference.calls.size(), fast.calls.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (fast.calls[i] != reference.calls[i]) {
            ADD_FAILURE() << Name(setup) << "\nfirst difference at hook call " << i << " of "
                          << reference.calls.size() << "\nreference " << Describe(reference.calls[i])
                          << "\nfast      " << Describe(fast.calls[i]);
            return reference;
        }
    }
    EXPECT_EQ(fast.calls.size(), reference.calls.size()) << Name(setup);
    return reference;
}

Trace ExpectSameRun(FastVariant variant, const RunSetup& setup) {
    return ExpectSameRun(
        [variant](SearchState& s, SearchHooks& h) { return RunFastSearchWith(s, h, variant); }, setup);
}

std::size_t CountOf(const Trace& t, const std::string& event) {
    std::size_t n = 0;
    for (const Snapshot& s : t.calls) n += s.event == event;
    return n;
}

}  // namespace

void PrintTo(FastVariant variant, std::ostream* out) {
    *out << (variant == FastVariant::kWords ? "words" : "lanes");
}

namespace {

class FastSearch : public ::testing::TestWithParam<FastVariant> {
protected:
    void SetUp() override {
        if (!FastVariantRuns(GetParam()))
            GTEST_SKIP() << "this processor lacks AVX-512 F, DQ, BW, VPOPCNTDQ or VBMI2";
    }
    Trace ExpectSameRun(const RunSetup& setup) { return zanthe::ExpectSameRun(GetParam(), setup); }
};

INSTANTIATE_TEST_SUITE_P(Variants, FastSearch, ::testing::Values(FastVariant::kWords, FastVariant::kLanes),
                         [](const ::testing::TestParamInfo<FastVariant>& info) {
                             return info.param == FastVariant::kWords ? "Words" : "Lanes";
                         });

// Every bound the program accepts (up to 1,000,000) fits; the sets of the
// run's width hold values up to 1,000,032.
TEST(FastSearchFits, TheBoundsUpToTheWidestSets) {
    for (std::int32_t u : {1, 31, 32, 45, 58, 64, 65, 80, 96, 97, 128, 129, 200, 1000, 1056, 1057, 2000, 100'000,
                           1'000'000, 1'000'032, 1'000'033}) {
        SearchState state;
        PrepareSearchState(state, u, nullptr);
        EXPECT_EQ(FastSearchFits(state), u <= 1'000'032) << "U=" << u;
    }
}

// Complete runs without solutions, and bounds below 32 whose limits cross.
TEST_P(FastSearch, CompleteRunsAgree) {
    for (std::int32_t u : {1, 20, 31, 32, 33, 34, 36, 38, 40, 45, 46})
        for (bool reduce : {false, true}) ExpectSameRun({u, reduce, std::nullopt});
}

// From the default start values, with and without reduction: the first
// solutions of bounds with solutions, or as many as 1,500 working displays
// find. Bounds above 64 hold their values in two words.
TEST_P(FastSearch, FirstSolutionsFromTheDefaultStartAgree) {
    for (std::int32_t u : {58, 59, 60, 61, 62, 63, 64, 65, 72, 96}) {
        for (bool reduce : {false, true}) {
            const Trace t = ExpectSameRun({u, reduce, kDefaultStart, 1500, 4});
            EXPECT_GE(CountOf(t, "report"), 1u) << "U=" << u;
        }
    }
}

// The first solution of a fresh start at U = 64 (c04 = 7, every inner loop
// from its first value) unwinds to level 6; from c04 = 32 the bound falls to
// 58, the smallest there is.
TEST_P(FastSearch, ReductionRunsAgree) {
    const Trace first =
        ExpectSameRun({64, true, StartValues{.c04 = 7, .c10 = 1, .c11 = 1, .c14 = 1, .c09 = 1}, -1, 1});
    ASSERT_EQ(CountOf(first, "report"), 1u);
    for (const Snapshot& s : first.calls) {
        if (s.event == "report") {
            EXPECT_EQ(s.unwindLevel, 6);
        }
    }
    const Trace down =
        ExpectSameRun({64, true, StartValues{.c04 = 32, .c10 = 40, .c11 = 40, .c14 = 1, .c09 = 1}});
    EXPECT_EQ(CountOf(down, "report"), 7u);
    EXPECT_EQ(down.calls.back().smallestUpperBound, 58);
}

// Solutions whose new limits lie in cells of levels 2, 1 or 0 only: the loop
// of level 2 or 1 goes on after the solution step with the narrowed limits,
// or level 0 goes on by itself.
TEST_P(FastSearch, ReductionsThatUnwindToTheFastLevelsAgree) {
    std::set<std::int32_t> unwindLevels;
    for (auto [c04, c11] : {std::pair{14, 20}, {18, 5}, {20, 20}, {21, 20}}) {
        const StartValues start{.c04 = c04, .c10 = c11, .c11 = c11, .c14 = 10, .c09 = 20};
        for (const Snapshot& s : ExpectSameRun({64, true, start, 3000}).calls)
            if (s.event == "report") unwindLevels.insert(s.unwindLevel);
    }
    for (std::int32_t level : {0, 1, 2})
        EXPECT_TRUE(unwindLevels.count(level)) << "no solution unwinds to " << level;
}

// Hooks that end the run: at a working display, at a solution's pump, at a
// report.
TEST_P(FastSearch, RunsEndedByAHookAgree) {
    ExpectSameRun({64, true, kDefaultStart, 1});
    ExpectSameRun({64, false, kDefaultStart, 3});  // the pump of the first solution
    ExpectSameRun({60, true, kDefaultStart, -1, 1});
    ExpectSameRun({60, false, kDefaultStart, 40});
}

// Slices of one value of c04 and one of c11 (or none), as a split run uses
// them: fresh, from start values, with reduction, c11 at the loop's ends, in
// the middle and at a value that c04's complement c01 holds, and at a start
// value above 33; each ends at the 300th pump at the latest.
TEST_P(FastSearch, SlicesOfOneC11Agree) {
    using enum C04Slice::C11Loop;
    struct Case {
        std::int32_t upperBound;
        bool reduce;
        std::optional<StartValues> start;
        std::int32_t c04;
        C04Slice::C11Loop loop;
        std::int32_t c11;
    };
    const Case cases[] = {
        {58, false, std::nullopt, 20, one, 7},  {58, false, std::nullopt, 20, one, 58},
        {58, false, std::nullopt, 20, one, 33}, {58, false, std::nullopt, 20, one, 45},  // c01 holds 45
        {58, false, std::nullopt, 20, none, 0}, {60, false, std::nullopt, 32, one, 30},
        {64, true, std::nullopt, 7, one, 1},    {64, false, std::nullopt, 12, one, 40},
        {64, false, kDefaultStart, 13, one, 7}, {64, false, kDefaultStart, 13, one, 40},
        {72, false, std::nullopt, 10, one, 2},  {96, false, std::nullopt, 25, one, 70},
    };
    for (const Case& c : cases) {
        RunSetup setup{c.upperBound, c.reduce, c.start, 300};
        setup.slice = {.hasFirst = true, .first = c.c04, .last = c.c04, .c11Loop = c.loop, .c11 = c.c11};
        ExpectSameRun(setup);
    }
}

// Slices of one value of c04 and one of c11 above 64, where the sets take
// two words: to their end, with thousands of solutions and several in one
// loop of level 0, or with reduction, whose solutions narrow the limits; the
// larger ones end at a pump of the event loop.
TEST_P(FastSearch, SlicesAboveSixtyFourAgree) {
    struct Case {
        std::int32_t upperBound;
        bool reduce;
        std::int32_t c04;
        std::int32_t c11;
        int pumpsAllowed;  // -1: the whole slice
    };
    const Case cases[] = {
        {65, false, 16, 10, 3000}, {65, true, 16, 20, -1}, {66, false, 30, 50, -1},
        {72, false, 8, 20, 2000},  {80, true, 20, 10, -1}, {80, false, 0, 5, 2000},
        {96, false, 12, 3, 2000},  {96, true, 12, 3, -1},
    };
    for (const Case& c : cases) {
        RunSetup setup{c.upperBound, c.reduce, std::nullopt, c.pumpsAllowed};
        setup.slice = {
            .hasFirst = true, .first = c.c04, .last = c.c04, .c11Loop = C04Slice::C11Loop::one, .c11 = c.c11};
        EXPECT_GE(CountOf(ExpectSameRun(setup), "report"), 1u) << Name(setup);
    }
}

// Slices of one value of c04 and one of c11 at bounds whose sets take three
// words or more, on either side of a change of width (128 three words, 129
// and 160 four, 161 eight, 255 and 256 eight), at 1000 (32 words) and above
// in sets of the run's width (1,057 and 2,000, and the largest bound,
// 1,000,000); each to a pump of the event loop, with and without reduction,
// with c11 at either end of its loop or in the middle. Above 96 the lanes
// variant holds its sets in three words of an AVX-512 register up to 128 and
// four up to 160, with level 0 in lanes, and in all eight up to 288; the
// words variant in arrays of words.
// Without reduction the slices below 161 find cubes in several loops of
// level 0 of one loop of level 1, whose lanes take them from one test.
TEST_P(FastSearch, SlicesWiderThanTwoWordsAgree) {
    struct Case {
        std::int32_t upperBound;
        bool reduce;
        std::int32_t c04;
        std::int32_t c11;
        int pumpsAllowed;
    };
    const Case cases[] = {
        {97, false, 0, -27, 100},   {97, false, 20, 30, 100},    {97, true, 0, -31, 60},
        {128, false, -15, -58, 100}, {128, true, 20, -62, 100},   {129, false, -32, -64, 60},
        {129, true, 20, -64, 60},    {129, false, 20, 30, 60},    {160, false, -31, -90, 30},
        {161, false, -32, -91, 30},  {161, true, 20, -95, 30},    {255, false, 20, -185, 20},
        {255, true, -10, -185, 20},  {256, false, 20, -186, 20},  {256, true, 20, -190, 20},
        {1000, false, 20, 30, 20},   {1000, true, 20, -930, 8},   {1057, false, 20, 30, 20},
        {1057, true, 20, 30, 200},   {2000, false, 20, 30, 20},   {2000, true, 20, 30, 200},
        {1'000'000, false, 20, 30, 8}, {1'000'000, true, 20, -999'000, 8},
    };
    // Two reports in a row whose cells of levels 2 to 7 are the same: cubes
    // from two loops of level 0 under one loop of level 1.
    auto inOneLoopOfLevelOne = [](const Snapshot& a, const Snapshot& b) {
        for (int level = 2; level < kLevelCount; ++level)
            if (a.cells[kLoopCell[level]] != b.cells[kLoopCell[level]]) return false;
        return a.cells[kLoopCell[1]] != b.cells[kLoopCell[1]];
    };
    for (const Case& c : cases) {
        RunSetup setup{c.upperBound, c.reduce, std::nullopt, c.pumpsAllowed};
        setup.slice = {
            .hasFirst = true, .first = c.c04, .last = c.c04, .c11Loop = C04Slice::C11Loop::one, .c11 = c.c11};
        const Trace t = ExpectSameRun(setup);
        EXPECT_GE(CountOf(t, "report"), 1u) << Name(setup);
        if (!c.reduce && c.upperBound <= 160) {
            const Snapshot* previous = nullptr;
            bool severalInOneLoop = false;
            for (const Snapshot& s : t.calls) {
                if (s.event != "report") continue;
                severalInOneLoop |= previous != nullptr && inOneLoopOfLevelOne(*previous, s);
                previous = &s;
            }
            EXPECT_TRUE(severalInOneLoop) << Name(setup);
        }
        if (HasFailure()) break;
    }
}

// Reducing runs whose limits come within narrower sets than those they
// started with: at U = 97 and 161 the bound falls to 96 and below (two
// words) and at U = 97 on to 64 and below (one word), at 129 to 128 (three
// words), at 161 to 160 (four), and at U = 1,057 from sets of the run's
// width through every narrower width to 64 and below; the run goes on with
// those sets from the loop where the limits came within them. Every hook
// sees what the reference engine shows, to the end of the slice.
TEST_P(FastSearch, RunsGoOnWithNarrowerSetsOnceTheLimitsAllow) {
    struct Case {
        std::int32_t upperBound;
        std::int32_t c04;
        std::int32_t c11;
        std::int32_t endsAtMost;  // the smallest upper bound the slice reaches
    };
    const Case cases[] = {{97, 15, 10, 64},    {97, 25, 30, 64},    {97, -5, -10, 96},
                          {129, -15, -30, 128}, {161, -15, -30, 96}, {161, 20, 30, 160},
                          {1057, 15, 10, 64}};
    for (const Case& c : cases) {
        RunSetup setup{c.upperBound, true, std::nullopt, -1};
        setup.slice = {
            .hasFirst = true, .first = c.c04, .last = c.c04, .c11Loop = C04Slice::C11Loop::one, .c11 = c.c11};
        const Trace t = ExpectSameRun(setup);
        EXPECT_LE(t.calls.back().smallestUpperBound, c.endsAtMost) << Name(setup);
        EXPECT_GE(CountOf(t, "report"), 2u) << Name(setup);
    }
}

// A value of c04 at U = 58 cut into its values of c11 gives, unit after unit in the
// loop's order, the solutions, working displays and (with the marks of c04
// and its dependents counted once, as the slice without c11 gives them) the
// marks of the whole value of c04.
TEST_P(FastSearch, TheValuesOfC11TogetherAreTheWholeValueOfC04) {
    constexpr std::int32_t u = 58;
    for (std::int32_t c04 : {13, 19}) {
        auto run = [&](C04Slice::C11Loop loop, std::int32_t c11) {
            SearchState state;
            PrepareSearchState(state, u, nullptr);
            state.c04Slice = {.hasFirst = true, .first = c04, .last = c04, .c11Loop = loop, .c11 = c11};
            testing::RecordingHooks hooks(state, false);
            EXPECT_TRUE(RunFastSearchWith(state, hooks, GetParam()));
            std::vector<CubeCells> cubes;
            for (const auto& r : hooks.solutions) cubes.push_back(r.cells);
            return std::pair{cubes, state.counters};
        };
        const auto [whole, wholeCounters] = run(C04Slice::C11Loop::all, 0);
        const std::uint64_t outerMarks = run(C04Slice::C11Loop::none, 0).second.marks;
        std::vector<CubeCells> cubes;
        SearchCounters sum;
        for (std::int32_t c11 = 65 - u;; c11 = NextLoopValue(c11)) {
            const auto [part, counters] = run(C04Slice::C11Loop::one, c11);
            cubes.insert(cubes.end(), part.begin(), part.end());
            sum.marks += counters.marks - outerMarks;
            sum.workingDisplays += counters.workingDisplays;
            if (c11 == kLastLoopValue) break;
        }
        EXPECT_FALSE(whole.empty()) << "U=" << u << " c04=" << c04;
        EXPECT_TRUE(cubes == whole) << "U=" << u << " c04=" << c04;
        EXPECT_EQ(sum.marks + outerMarks, wholeCounters.marks) << "U=" << u << " c04=" << c04;
        EXPECT_EQ(sum.workingDisplays, wholeCounters.workingDisplays) << "U=" << u << " c04=" << c04;
    }
}

// A run that starts with more solutions counted than 32 bits hold (as a long
// run that resumes from a checkpoint does) counts on from there, on both
// enumerations.
TEST_P(FastSearch, SolutionCountsGoPastThirtyOneBits) {
    constexpr std::int64_t kCounted = std::int64_t{1} << 32;
    for (bool fast : {false, true}) {
        SearchState state;
        PrepareSearchState(state, 58, nullptr);
        state.c04Slice = {.hasFirst = true, .first = 20, .last = 20, .c11Loop = C04Slice::C11Loop::all};
        state.solutionCount = kCounted - 1;
        testing::RecordingHooks hooks(state, false);
        EXPECT_TRUE(fast ? RunFastSearchWith(state, hooks, GetParam()) : RunSearch(state, hooks));
        ASSERT_FALSE(hooks.solutions.empty()) << (fast ? "fast" : "reference");
        EXPECT_EQ(state.solutionCount, kCounted - 1 + static_cast<std::int64_t>(hooks.solutions.size()))
            << (fast ? "fast" : "reference");
    }
}

// The profiled run is the same enumeration, and its counts add up: the
// loop of c04 runs once, and each value of c04 starts a loop of c11 (its
// partner c01 always fits).
TEST_P(FastSearch, ProfiledRunsAgree) {
    for (const RunSetup& setup :
         {RunSetup{64, false, kDefaultStart, 200}, RunSetup{60, true, kDefaultStart, 300, 3}}) {
        LevelProfile profile;
        zanthe::ExpectSameRun(
            [&](SearchState& s, SearchHooks& h) { return RunFastSearchProfiled(s, h, GetParam(), profile); },
            setup);
        EXPECT_EQ(profile.level.load(), kLevelCount) << Name(setup);
        EXPECT_EQ(profile.loops[kOuterLevel], 1u) << Name(setup);
        EXPECT_EQ(profile.loops[kOuterLevel - 1], profile.candidates[kOuterLevel]) << Name(setup);
        EXPECT_GT(profile.candidates[0], 0u) << Name(setup);
    }
}

// Random bounds, start values (also at the pool's ends and beyond 32),
// reduction on and off; each run ends at a random pass of the event pump.
TEST_P(FastSearch, RandomRunsAgree) {
    std::mt19937 random(20261215);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const std::int32_t bounds[] = {32, 33, 35, 38, 41, 44, 47, 50, 53, 56, 57, 58, 59,
                                   60, 61, 62, 63, 64, 64, 64, 65, 66, 70, 80, 96};
    std::size_t solutions = 0;
    for (int run = 0; run < 160; ++run) {
        const std::int32_t u = bounds[pick(0, std::size(bounds) - 1)];
        // Above 64 the work between two working displays grows quickly.
        RunSetup setup{u, pick(0, 1) == 1, std::nullopt, pick(1, u > 64 ? 40 : 400)};
        const std::int32_t low = 64 - setup.upperBound, high = setup.upperBound + 1;
        auto startValue = [&] {
            switch (pick(0, 5)) {
                case 0:
                    return low;
                case 1:
                    return high;
                case 2:
                    return low + 1;
                default:
                    return pick(low, high);
            }
        };
        if (pick(0, 3) != 0) {
            StartValues start{startValue(), startValue(), startValue(), startValue(), startValue()};
            if (pick(0, 2) == 0) start.c04 = pick(std::max(low, 25), 32);
            setup.start = start;
        }
        solutions += CountOf(ExpectSameRun(setup), "report");
        if (HasFailure()) break;
    }
    EXPECT_GT(solutions, 0u) << "some runs find solutions";
}

}  // namespace
}  // namespace zanthe
