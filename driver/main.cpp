// zanthe-search: the cube search without the window, for terminals and
// scripts.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/solution_output.h"
#include "engine/cube_check.h"
#include "engine/fast_search.h"
#include "engine/run_summary.h"
#include "engine/search.h"

namespace zanthe::driver {
namespace {

constexpr int kExitBadCommandLine = 2;
constexpr int kExitFailedCheck = 3;

using Clock = std::chrono::steady_clock;

class DriverHooks : public SearchHooks {
public:
    DriverHooks(const Options& options, SearchState& state)
        : options_(options), state_(state), started_(Clock::now()) {}

    bool ReduceUpperBound() override { return options_.reduce; }

    void ShowWorkingValues() override {
        if (options_.progress) ShowProgress(false);
    }

    bool ReportSolution() override {
        const std::int32_t needed = UpperBoundOf(state_.cells);
        std::string fault = FindCubeFault(state_.cells, 64 - options_.upperBound, options_.upperBound + 1);
        if (fault.empty() && options_.reduce && needed != state_.smallestUpperBound)
            fault = "its upper bound " + std::to_string(needed) + " differs from the smallest upper bound " +
                    std::to_string(state_.smallestUpperBound);
        if (!fault.empty()) {
            failedCheck_ = "solution " + std::to_string(state_.solutionCount) + " fails its check: " + fault;
            return false;
        }
        if (!smallest_ || needed < *smallest_) smallest_ = needed;
        if (!options_.quiet) {
            if (options_.progress) ClearProgress();
            const SolutionView view{state_.solutionCount, *smallest_, state_.cells};
            std::cout << (options_.json ? SolutionJson(view) : SolutionText(view, options_.reduce));
            std::cout.flush();
        }
        return !options_.maxSolutions || state_.solutionCount < *options_.maxSolutions;
    }

    double Seconds() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }
    std::optional<std::int32_t> Smallest() const { return smallest_; }
    const std::string& FailedCheck() const { return failedCheck_; }

    void FinishProgress() {
        if (options_.progress) {
            ShowProgress(true);
            std::cerr << '\n';
        }
    }

private:
    // One line on standard error, rewritten in place a few times a second.
    void ShowProgress(bool now) {
        const auto t = Clock::now();
        if (!now && t - lastProgress_ < std::chrono::milliseconds(250)) return;
        lastProgress_ = t;
        const double seconds = Seconds();
        const auto marks = state_.counters.marks;
        const CubeCells& c = state_.cells;
        std::fprintf(stderr,
                     "\rc04 %d c11 %d c10 %d c14 %d | %llu values marked, %.3g per second | %.1f s   ", c[4],
                     c[11], c[10], c[14], static_cast<unsigned long long>(marks),
                     seconds > 0 ? static_cast<double>(marks) / seconds : 0.0, seconds);
        std::fflush(stderr);
    }

    void ClearProgress() { std::fprintf(stderr, "\r\033[K"); }

    const Options& options_;
    SearchState& state_;
    Clock::time_point started_;
    Clock::time_point lastProgress_{};
    std::optional<std::int32_t> smallest_;
    std::string failedCheck_;
};

int Run(const Options& options) {
    SearchState state;
    PrepareSearchState(state, options.upperBound, options.start ? &*options.start : nullptr);
    DriverHooks hooks(options, state);
    const bool complete = options.referenceEngine ? RunSearch(state, hooks) : RunFastSearch(state, hooks);
    hooks.FinishProgress();
    if (!hooks.FailedCheck().empty()) {
        std::cerr << "zanthe-search: internal error: " << hooks.FailedCheck() << '\n';
        return kExitFailedCheck;
    }
    const RunView run{options.upperBound,
                      state.solutionCount,
                      hooks.Smallest(),
                      state.counters.marks,
                      state.counters.workingDisplays,
                      hooks.Seconds(),
                      complete};
    std::cout << (options.json ? SummaryJson(run) : SummaryText(run));
    return 0;
}

}  // namespace
}  // namespace zanthe::driver

int main(int argc, char** argv) {
    using namespace zanthe::driver;
    const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (parsed.action) {
        case ParsedCommandLine::Action::help:
            std::cout << HelpText();
            return 0;
        case ParsedCommandLine::Action::version:
            std::cout << VersionText();
            return 0;
        case ParsedCommandLine::Action::error:
            std::cerr << "zanthe-search: " << parsed.error
                      << "\nTry 'zanthe-search --help' for more information.\n";
            return kExitBadCommandLine;
        case ParsedCommandLine::Action::run:
            break;
    }
    return Run(parsed.options);
}
