// Where a run's time goes, level by level: a profiled run of the fast
// enumeration under a sampling timer on the process's CPU time, printed as
// each level's share of the samples with its loops and candidates.
#pragma once

#include <signal.h>
#include <sys/time.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "engine/fast_search.h"

namespace zanthe::bench {

namespace detail {

inline std::atomic<const LevelProfile*> sampled{nullptr};
// Samples per level; the last entry: before and after the run.
inline std::array<std::atomic<std::uint64_t>, kLevelCount + 1> samples;

extern "C" inline void CountSample(int) {
    if (const LevelProfile* p = sampled.load(std::memory_order_relaxed))
        samples[static_cast<std::size_t>(p->level.load(std::memory_order_relaxed))].fetch_add(
            1, std::memory_order_relaxed);
}

}  // namespace detail

// Runs `run(profile)` `repeats` times with a sample every millisecond of
// CPU time (the kernel may take them less often), and prints the shares of
// all samples and the counts of the last run under the heading `name`.
template <class Run>
void PrintLevelProfile(const char* name, int repeats, Run run) {
    LevelProfile profile;
    for (auto& s : detail::samples) s.store(0);
    detail::sampled.store(&profile);
    struct sigaction action {};
    action.sa_handler = detail::CountSample;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    sigaction(SIGPROF, &action, &previous);
    const itimerval every{{0, 1000}, {0, 1000}};
    setitimer(ITIMER_PROF, &every, nullptr);
    for (int i = 0; i < repeats; ++i) {
        profile.loops = {};
        profile.candidates = {};
        run(profile);
    }
    const itimerval stop{};
    setitimer(ITIMER_PROF, &stop, nullptr);
    sigaction(SIGPROF, &previous, nullptr);
    detail::sampled.store(nullptr);

    std::uint64_t total = 0;
    for (int level = 0; level < kLevelCount; ++level) total += detail::samples[level].load();
    std::printf("%-13s fast engine by level, %llu samples (a level's own work, without the levels below)\n",
                name, static_cast<unsigned long long>(total));
    std::printf("%-13s   level  cell  time     loops        candidates\n", name);
    for (int level = kOuterLevel; level >= 0; --level) {
        const double share = total == 0 ? 0
                                        : 100.0 * static_cast<double>(detail::samples[level].load()) /
                                              static_cast<double>(total);
        std::printf("%-13s   %d      c%02d   %5.1f %%  %-12llu %llu\n", name, level, kLoopCell[level], share,
                    static_cast<unsigned long long>(profile.loops[level]),
                    static_cast<unsigned long long>(profile.candidates[level]));
    }
    std::fflush(stdout);
}

}  // namespace zanthe::bench
