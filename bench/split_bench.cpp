// The U = 58 full count (no reduction, no start values) on one thread and
// split over 2 threads, in one run; prints both times and the speed-up and
// checks that both runs count the same. Last, the one-thread run profiled by
// level (see bench/level_profile.h).
//
//   zanthe_split_bench [-r N]   best of N runs each (1 by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench/level_profile.h"
#include "driver/solution_printer.h"
#include "driver/split_run.h"
#include "engine/fast_search.h"

namespace {

using namespace zanthe;
using Clock = std::chrono::steady_clock;

// One timed run: the wall time and the counts that main compares between the one-thread and the
// two-thread run.
struct Result {
    double seconds;
    std::int64_t solutions;
    SearchCounters counters;
};

// With ReduceUpperBound answering false the one-thread search stays at bound 58, which matches
// settings.reduce = false in the split run. Without that the two would count different things.
class CountingHooks : public SearchHooks {
public:
    bool ReduceUpperBound() override { return false; }
};

// Counts once and times it. The state and the printer are set up before the clock starts, but
// planning the split falls inside the timed part, so the speed-up printed later already pays for
// it.
Result RunOnce(int threads) {
    driver::RunSettings settings;
    settings.upperBound = 58;
    settings.reduce = false;
    settings.quiet = true;
    settings.threads = threads;
    SearchState state;
    PrepareSearchState(state, settings.upperBound, nullptr);
    driver::RunOutput output;
    driver::SolutionPrinter printer(settings, output);
    const auto start = Clock::now();
    Result r{};
    // The two paths keep their totals in different places: the split run's solutions are counted
    // by the printer and its counters come with the outcome, while the one-thread search leaves
    // both in the state.
    if (threads > 1) {
        const driver::SplitPlan plan = driver::PlanSplit(state, settings);
        const driver::SplitOutcome outcome = driver::RunSplit(
            state, settings, plan, printer, {}, [](const driver::SplitPosition&, bool) { return true; });
        r.counters = outcome.counters;
        r.solutions = printer.Count();
    } else {
        CountingHooks hooks;
        RunFastSearch(state, hooks);
        r.counters = state.counters;
        r.solutions = state.solutionCount;
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // Without exactly "-r N" there is one run. atoi gives 0 for text that is no number, and max
    // lifts that and negative values to 1, so best is filled at least once.
    const int repeats = argc == 3 && std::string_view(argv[1]) == "-r" ? std::max(1, std::atoi(argv[2])) : 1;
    Result best[2] = {};
    for (int i = 0; i < repeats; ++i) {
        for (int t = 0; t < 2; ++t) {
            const Result r = RunOnce(t + 1);
            // best starts with zero seconds, which no run could beat, so the first round is taken
            // unconditionally. The counts travel with the time they belong to.
            if (i == 0 || r.seconds < best[t].seconds) best[t] = r;
        }
    }
    for (int t = 0; t < 2; ++t)
        std::printf("u58-full  %d thread%s  solutions=%lld  marks=%llu  displays=%llu  %.3f s\n", t + 1,
                    t == 0 ? " " : "s", static_cast<long long>(best[t].solutions),
                    static_cast<unsigned long long>(best[t].counters.marks),
                    static_cast<unsigned long long>(best[t].counters.workingDisplays), best[t].seconds);
    // Agreement covers the work done as well as the result: equal solutions with different marks
    // or displays still count as a disagreement, and the program then exits with 1.
    const bool agree = best[0].solutions == best[1].solutions &&
                       best[0].counters.marks == best[1].counters.marks &&
                       best[0].counters.workingDisplays == best[1].counters.workingDisplays;
    std::printf("u58-full  %s, 2 threads %.2f times as fast\n", agree ? "counts agree" : "COUNTS DISAGREE",
                best[0].seconds / best[1].seconds);
    // The profiled search starts from its own fresh state, since a search changes the state it is
    // given. It takes the kLanes variant where that runs and kWords otherwise.
    bench::PrintLevelProfile("u58-full", repeats, [](LevelProfile& profile) {
        SearchState state;
        PrepareSearchState(state, 58, nullptr);
        CountingHooks hooks;
        RunFastSearchProfiled(
            state, hooks, FastVariantRuns(FastVariant::kLanes) ? FastVariant::kLanes : FastVariant::kWords,
            profile);
    });
    return agree ? 0 : 1;
}
