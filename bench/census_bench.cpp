// What the census costs: for each upper bound, the census of the complete
// run counted from the whole enumeration and from the run that looks only
// for class leaders (what --census --quiet runs), on two threads; prints the
// best wall time of each, its processor time, its marks and the processor
// time per mark, and checks that both give the same census.
//
//   zanthe_census_bench [-r N] [-u U | -u FROM-TO] [--leaders-only] [--threads T] [--profile]
//
// -r N: best of N runs each (1 by default); -u: the bounds (58-66 by
// default); --leaders-only: the run for leaders alone, for bounds where the
// whole enumeration takes too long; --profile: then where the run for
// leaders of the last bound spends its time, level by level, on one thread
// (bounds up to 64).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/level_profile.h"
#include "driver/solution_printer.h"
#include "driver/split_run.h"
#include "engine/census.h"

namespace {

using namespace zanthe;
using Clock = std::chrono::steady_clock;

double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Result {
    double seconds = 0;
    double processorSeconds = 0;
    SearchCounters counters;
    Census census;
};

Result RunOnce(std::int32_t upperBound, bool leadersOnly, int threads) {
    driver::RunSettings settings;
    settings.upperBound = upperBound;
    settings.reduce = false;
    settings.quiet = true;
    settings.census = true;
    settings.leadersOnly = leadersOnly;
    settings.engine = leadersOnly ? RunLeaderSearch : RunFastSearch;
    settings.threads = threads;
    SearchState state;
    PrepareSearchState(state, upperBound, nullptr);
    driver::RunOutput output;
    driver::SolutionPrinter printer(settings, output);
    Result r;
    printer.CountInto(r.census);
    const auto start = Clock::now();
    const double processorStart = ProcessorSeconds();
    const driver::SplitPlan plan = driver::PlanSplit(state, settings);
    const driver::SplitOutcome outcome = driver::RunSplit(
        state, settings, plan, printer, {}, [](const driver::SplitPosition&, bool) { return true; });
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.processorSeconds = ProcessorSeconds() - processorStart;
    r.counters = outcome.counters;
    return r;
}

bool SameCensus(const Census& a, const Census& b) {
    if (a.Rows().size() != b.Rows().size()) return false;
    for (const auto& [bound, row] : a.Rows()) {
        const auto other = b.Rows().find(bound);
        if (other == b.Rows().end()) return false;
        const CensusRow& o = other->second;
        if (row.solutions != o.solutions || row.cubes != o.cubes || row.classes != o.classes ||
            row.allClasses != o.allClasses || row.symmetricClasses != o.symmetricClasses ||
            row.allSymmetricClasses != o.allSymmetricClasses)
            return false;
    }
    return true;
}

void Print(std::int32_t upperBound, const char* kind, const Result& r) {
    const CensusRow total = r.census.Total();
    std::printf(
        "u%d  %-7s  %8.3f s  %8.3f s cpu  marks=%-14llu %.3f ns/mark  classes=%llu line=%llu cubes=%llu\n",
        upperBound, kind, r.seconds, r.processorSeconds, static_cast<unsigned long long>(r.counters.marks),
        1e9 * r.processorSeconds / static_cast<double>(std::max<std::uint64_t>(1, r.counters.marks)),
        static_cast<unsigned long long>(total.allClasses), static_cast<unsigned long long>(total.classes),
        static_cast<unsigned long long>(total.cubes));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = 1, threads = 2;
    std::int32_t first = 58, last = 66;
    bool leadersOnly = false, profile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--leaders-only") {
            leadersOnly = true;
        } else if (a == "--profile") {
            profile = true;
        } else if (i + 1 < argc && a == "-r") {
            repeats = std::max(1, std::atoi(argv[++i]));
        } else if (i + 1 < argc && a == "--threads") {
            threads = std::max(1, std::atoi(argv[++i]));
        } else if (i + 1 < argc && a == "-u") {
            const std::string bounds = argv[++i];
            const auto dash = bounds.find('-');
            first = std::atoi(bounds.substr(0, dash).c_str());
            last = dash == std::string::npos ? first : std::atoi(bounds.substr(dash + 1).c_str());
        } else {
            std::fprintf(
                stderr,
                "usage: zanthe_census_bench [-r N] [-u U | -u FROM-TO] [--leaders-only] [--threads T] "
                "[--profile]\n");
            return 2;
        }
    }
    bool agree = true;
    for (std::int32_t u = first; u <= last; ++u) {
        Result best[2];
        for (int i = 0; i < repeats; ++i)
            for (bool leaders : {false, true}) {
                if (!leaders && leadersOnly) continue;
                Result r = RunOnce(u, leaders, threads);
                if (i == 0 || r.seconds < best[leaders].seconds) best[leaders] = std::move(r);
            }
        if (!leadersOnly) Print(u, "whole", best[0]);
        Print(u, "leaders", best[1]);
        if (leadersOnly) continue;
        const bool same = SameCensus(best[0].census, best[1].census);
        std::printf(
            "u%d  %s; the run for leaders makes %.1f times fewer marks and takes %.1f times less time\n", u,
            same ? "the censuses agree" : "THE CENSUSES DISAGREE",
            static_cast<double>(best[0].counters.marks) / static_cast<double>(best[1].counters.marks),
            best[0].seconds / best[1].seconds);
        agree &= same;
    }
    if (profile) {
        char name[32];
        std::snprintf(name, sizeof name, "u%d-leaders", last);
        bench::PrintLevelProfile(name, repeats, [&](LevelProfile& p) {
            SearchState state;
            PrepareSearchState(state, last, nullptr);
            struct Quiet : SearchHooks {
                bool ReduceUpperBound() override { return false; }
            } hooks;
            RunLeaderSearchProfiled(state, hooks, FastVariant::kLanes, p);
        });
    }
    return agree ? 0 : 1;
}
