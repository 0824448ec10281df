// What the census costs: the complete count of U = 62 on two threads, quiet,
// with and without --census, taken in turn; prints the best time of each,
// the census's share and its totals, and checks that both runs count the
// same.
//
//   zanthe_census_bench [-r N] [-u U]   best of N runs each (1 by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "driver/solution_printer.h"
#include "driver/split_run.h"
#include "engine/census.h"

namespace {

using namespace zanthe;
using Clock = std::chrono::steady_clock;

struct Result {
    double seconds = 0;
    std::int32_t solutions = 0;
    SearchCounters counters;
    CensusRow census;
};

Result RunOnce(std::int32_t upperBound, bool withCensus) {
    driver::Options options;
    options.upperBound = upperBound;
    options.reduce = false;
    options.quiet = true;
    options.census = withCensus;
    SearchState state;
    PrepareSearchState(state, upperBound, nullptr);
    driver::RunOutput output;
    driver::SolutionPrinter printer(options, output);
    Census census;
    if (withCensus) printer.CountInto(census);
    const auto start = Clock::now();
    const driver::SplitPlan plan = driver::PlanSplit(state, options);
    const driver::SplitOutcome outcome =
        driver::RunSplit(state, options, plan, 2, printer, {}, [](const driver::SplitPosition&, bool) {});
    Result r;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.solutions = printer.Count();
    r.counters = outcome.counters;
    r.census = census.Total();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = 1;
    std::int32_t upperBound = 62;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string_view(argv[i]) == "-r") repeats = std::max(1, std::atoi(argv[i + 1]));
        if (std::string_view(argv[i]) == "-u") upperBound = std::atoi(argv[i + 1]);
    }
    Result best[2];
    for (int i = 0; i < repeats; ++i) {
        for (bool withCensus : {false, true}) {
            const Result r = RunOnce(upperBound, withCensus);
            if (i == 0 || r.seconds < best[withCensus].seconds) best[withCensus] = r;
        }
    }
    for (bool withCensus : {false, true})
        std::printf("u%d-full  2 threads  %-9s solutions=%d  marks=%llu  %.3f s\n", upperBound,
                    withCensus ? "census" : "count", best[withCensus].solutions,
                    static_cast<unsigned long long>(best[withCensus].counters.marks),
                    best[withCensus].seconds);
    const CensusRow& c = best[1].census;
    std::printf("u%d-full  census: %llu cubes, %llu classes, %llu symmetric; adds %.1f %% to the count\n",
                upperBound, static_cast<unsigned long long>(c.cubes),
                static_cast<unsigned long long>(c.classes),
                static_cast<unsigned long long>(c.symmetricClasses),
                100.0 * (best[1].seconds / best[0].seconds - 1.0));
    const bool agree = best[0].solutions == best[1].solutions &&
                       best[0].counters.marks == best[1].counters.marks &&
                       c.solutions == static_cast<std::uint64_t>(best[1].solutions);
    if (!agree) std::printf("u%d-full  COUNTS DISAGREE\n", upperBound);
    return agree ? 0 : 1;
}
