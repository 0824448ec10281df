// Runs the engines headless on fixed workloads, side by side, and prints
// the values marked, the time taken (wall clock and processor) and the
// processor time per marked value, which a busy machine disturbs least; then
// checks that they agree on the solutions, the marks, the working displays
// and the smallest upper bound. The fast engine runs as this processor runs
// it by default ("fast"), and with its one-word loops only ("fast-words").
// Last, for each workload up to U = 96, a profiled run of the fast engine
// shows each level's share of the time (the level's own work, without the
// levels below it) and the loops and candidates (free values of the loop
// cell) it tried. The slices at U = 1,000, 2,000 and 1,000,000 run on the
// fast engine's two forms only.
//
//   zanthe_bench [-r N] [NAME...]   the named workloads (all by default),
//                                   each engine N times (1 by default), the
//                                   best time shown
//   zanthe_bench [-r N] -u U [-c FIRST[-LAST] [-k C11]] [-p PUMPS]
//                                   the full count of bound U (no reduction),
//                                   of the values FIRST ... LAST of c04 only
//                                   when given (and under each of them the
//                                   value C11 of c11 only), to the PUMPS-th
//                                   pump of the event loop when given (one
//                                   at each solution and working display),
//                                   on the fast engine's two forms, compared
//                                   with each other: slices of the large
//                                   bounds
//   ... -e ENGINE                   only the engines named (fast, fast-words,
//                                   reference; repeatable), without the
//                                   profile
//
// Exit code 1 when the engines disagree.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "bench/level_profile.h"
#include "engine/fast_search.h"
#include "engine/search.h"

namespace {

using zanthe::SearchState;

struct Workload {
    const char* name;
    std::int32_t upperBound;
    bool reduce;
    zanthe::C04Slice slice = {};  // the whole loop of c04 unless set
    bool withReference = true;    // the reference engine runs too
    std::int64_t pumps = -1;      // the run ends at this pump of the event loop; -1: runs to its end
};

// One value of c04 and one of c11 at a large bound, to the given pump.
constexpr Workload LargeBoundSlice(const char* name, std::int32_t upperBound, std::int64_t pumps) {
    return {name,
            upperBound,
            false,
            {.hasFirst = true, .first = 20, .last = 20, .c11Loop = zanthe::C04Slice::C11Loop::one, .c11 = 30},
            false,
            pumps};
}

// The two yardsticks: a full count without reduction, and the window's
// defaults run to the end. Then the cost of a mark at large bounds, in the
// widest sets of a fixed width (U = 1,000, 32 words) and in sets of the
// run's width (2,000 and 1,000,000), where nearly every loop of level 0
// holds a cube: slices of c04 = 20 and c11 = 30, each to a pump of the
// event loop (at each solution) that takes about a second.
constexpr Workload kWorkloads[] = {
    {"u56-full", 56, false},
    {"u64-defaults", 64, true},
    LargeBoundSlice("u1000-slice", 1000, 1'000'000),
    LargeBoundSlice("u2000-slice", 2000, 1'000'000),
    LargeBoundSlice("u1000000-slice", 1'000'000, 2'000),
};

struct Engine {
    const char* name;
    bool (*run)(SearchState&, zanthe::SearchHooks&);
};

bool RunFastWords(SearchState& state, zanthe::SearchHooks& hooks) {
    return zanthe::RunFastSearchWith(state, hooks, zanthe::FastVariant::kWords);
}

// The reference first: the others are compared with it.
constexpr Engine kEngines[] = {
    {"reference", zanthe::RunSearch},
    {"fast", zanthe::RunFastSearch},
    {"fast-words", RunFastWords},
};

// The solutions in order, for the comparison of the engines: their count
// and a digest of their cells (FNV-1a over the 32-bit values), so that the millions of
// solutions of a large bound need no memory.
struct Solutions {
    std::uint64_t count = 0;
    std::uint64_t digest = 0xcbf2'9ce4'8422'2325;
    friend bool operator==(const Solutions&, const Solutions&) = default;
};

class CollectingHooks : public zanthe::SearchHooks {
public:
    CollectingHooks(const SearchState& state, const Workload& w)
        : state_(state), reduce_(w.reduce), pumps_(w.pumps) {}
    bool ReduceUpperBound() override { return reduce_; }
    bool PumpEvents() override { return --pumps_ != 0; }
    bool ReportSolution() override {
        ++solutions.count;
        for (std::int32_t v : state_.cells.value)
            solutions.digest = (solutions.digest ^ static_cast<std::uint32_t>(v)) * 0x100'0000'01B3;
        return true;
    }

    Solutions solutions;

private:
    const SearchState& state_;
    bool reduce_;
    std::int64_t pumps_;  // until the run ends; below 0: never
};

struct Outcome {
    Solutions solutions;
    std::int32_t smallestUpperBound;
    std::uint64_t marks;
    std::uint64_t workingDisplays;
    double seconds;     // wall-clock time
    double cpuSeconds;  // processor time: what the run itself used on a busy machine
};

Outcome RunOnce(const Workload& w, const Engine& engine) {
    SearchState state;
    zanthe::PrepareSearchState(state, w.upperBound, nullptr);
    state.c04Slice = w.slice;
    CollectingHooks hooks(state, w);
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    engine.run(state, hooks);
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {hooks.solutions,
            state.smallestUpperBound,
            state.counters.marks,
            state.counters.workingDisplays,
            seconds,
            cpuSeconds};
}

bool SameResults(const Outcome& a, const Outcome& b) {
    return a.solutions == b.solutions && a.smallestUpperBound == b.smallestUpperBound && a.marks == b.marks &&
           a.workingDisplays == b.workingDisplays;
}

// Runs the workload on the engines named in `only` (all by default, the
// reference only where the workload asks for it) and, with them all, a
// profiled run; false when they disagree.
bool Run(const Workload& w, int repeats, const std::vector<std::string_view>& only) {
    std::vector<Outcome> outcomes;
    std::vector<const char*> names;
    for (const Engine& engine : kEngines) {
        if (only.empty() ? !w.withReference && engine.run == zanthe::RunSearch
                         : std::find(only.begin(), only.end(), engine.name) == only.end())
            continue;
        Outcome best = RunOnce(w, engine);
        for (int i = 1; i < repeats; ++i) {
            Outcome again = RunOnce(w, engine);
            if (!SameResults(again, best)) {
                std::printf("%s: %s gives different results from one run to the next\n", w.name, engine.name);
                return false;
            }
            best.seconds = std::min(best.seconds, again.seconds);
            best.cpuSeconds = std::min(best.cpuSeconds, again.cpuSeconds);
        }
        std::printf(
            "%-15s %-10s U=%-3d reduce=%-3s solutions=%-3llu smallest=%-3d marks=%-11llu displays=%-9llu "
            "%8.3f s %8.3f s cpu %6.3f ns/mark\n",
            w.name, engine.name, w.upperBound, w.reduce ? "on" : "off",
            static_cast<unsigned long long>(best.solutions.count), best.smallestUpperBound,
            static_cast<unsigned long long>(best.marks),
            static_cast<unsigned long long>(best.workingDisplays), best.seconds, best.cpuSeconds,
            best.cpuSeconds * 1e9 / static_cast<double>(best.marks));
        std::fflush(stdout);
        outcomes.push_back(std::move(best));
        names.push_back(engine.name);
    }
    if (outcomes.empty()) {
        std::printf("%s: no such engine\n", w.name);
        return false;
    }
    bool agree = true;
    for (const Outcome& o : outcomes) agree &= SameResults(o, outcomes[0]);
    if (outcomes.size() > 1)
        std::printf("%-15s %s, %s %.2f times as fast as %s\n", w.name,
                    agree ? "engines agree (solutions, marks, displays, smallest bound)" : "ENGINES DISAGREE",
                    names[1], outcomes[0].cpuSeconds / outcomes[1].cpuSeconds, names[0]);
    // Only one and two words have a profiled enumeration.
    if (!only.empty() || w.upperBound > 96) return agree;
    std::uint64_t profiledMarks = 0;
    zanthe::bench::PrintLevelProfile(w.name, repeats, [&](zanthe::LevelProfile& profile) {
        SearchState state;
        zanthe::PrepareSearchState(state, w.upperBound, nullptr);
        state.c04Slice = w.slice;
        CollectingHooks hooks(state, w);
        const zanthe::FastVariant variant = zanthe::FastVariantRuns(zanthe::FastVariant::kLanes)
                                                ? zanthe::FastVariant::kLanes
                                                : zanthe::FastVariant::kWords;
        zanthe::RunFastSearchProfiled(state, hooks, variant, profile);
        profiledMarks = state.counters.marks;
    });
    if (profiledMarks != outcomes[0].marks) {
        std::printf("%s: the profiled run marks %llu values\n", w.name,
                    static_cast<unsigned long long>(profiledMarks));
        agree = false;
    }
    return agree;
}

// The workload of -u U [-c FIRST[-LAST]], named as "u65-full" or
// "u65-c04=10-12".
Workload BoundWorkload(std::int32_t upperBound, const char* c04Values, const char* c11Value,
                       std::int64_t pumps, std::string& name) {
    Workload w{nullptr, upperBound, false};
    w.withReference = false;
    w.pumps = pumps;
    name = "u" + std::to_string(upperBound);
    if (c04Values == nullptr) {
        name += "-full";
    } else {
        char* end = nullptr;
        w.slice.hasFirst = true;
        w.slice.first = static_cast<std::int32_t>(std::strtol(c04Values, &end, 10));
        w.slice.last =
            *end == '-' ? static_cast<std::int32_t>(std::strtol(end + 1, nullptr, 10)) : w.slice.first;
        name += "-c04=" + std::to_string(w.slice.first);
        if (w.slice.last != w.slice.first) name += "-" + std::to_string(w.slice.last);
        if (c11Value != nullptr) {
            w.slice.c11Loop = zanthe::C04Slice::C11Loop::one;
            w.slice.c11 = static_cast<std::int32_t>(std::strtol(c11Value, nullptr, 10));
            name += "-c11=" + std::to_string(w.slice.c11);
        }
    }
    if (pumps > 0) name += "-to-" + std::to_string(pumps);
    w.name = name.c_str();
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = 1;
    std::int32_t upperBound = 0;
    const char* c04Values = nullptr;
    const char* c11Value = nullptr;
    std::int64_t pumps = -1;
    std::vector<std::string_view> wanted;
    std::vector<std::string_view> engines;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-r" && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else if (arg == "-u" && i + 1 < argc)
            upperBound = std::atoi(argv[++i]);
        else if (arg == "-c" && i + 1 < argc)
            c04Values = argv[++i];
        else if (arg == "-k" && i + 1 < argc)
            c11Value = argv[++i];
        else if (arg == "-p" && i + 1 < argc)
            pumps = std::max<std::int64_t>(1, std::atoll(argv[++i]));
        else if (arg == "-e" && i + 1 < argc)
            engines.push_back(argv[++i]);
        else
            wanted.push_back(arg);
    }
    if (upperBound > 0) {
        std::string name;
        return Run(BoundWorkload(upperBound, c04Values, c11Value, pumps, name), repeats, engines) ? 0 : 1;
    }
    bool agree = true;
    for (const Workload& w : kWorkloads) {
        bool chosen = wanted.empty();
        for (std::string_view name : wanted) chosen |= name == w.name;
        if (chosen) agree &= Run(w, repeats, engines);
    }
    return agree ? 0 : 1;
}
