// zanthe-search: the cube search without the window, for terminals and
// scripts.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "driver/census_output.h"
#include "driver/merge.h"
#include "driver/options.h"
#include "driver/solution_output.h"
#include "driver/solution_printer.h"
#include "driver/split_run.h"
#include "engine/search.h"

namespace zanthe::driver {
namespace {

constexpr int kExitCannotWrite = 1;
constexpr int kExitBadCommandLine = 2;
constexpr int kExitFailedCheck = 3;

using Clock = std::chrono::steady_clock;

class DriverHooks : public SearchHooks {
public:
    DriverHooks(const Options& options, SearchState& state, SolutionPrinter& printer)
        : options_(options), state_(state), printer_(printer), started_(Clock::now()) {}

    bool ReduceUpperBound() override { return options_.reduce; }

    void ShowWorkingValues() override {
        if (options_.progress) ShowProgress(false);
    }

    bool ReportSolution() override { return printer_.Take(state_.cells, state_.smallestUpperBound); }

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
        const double seconds = std::chrono::duration<double>(t - started_).count();
        const auto marks = state_.counters.marks;
        const CubeCells& c = state_.cells;
        std::fprintf(stderr,
                     "\rc04 %d c11 %d c10 %d c14 %d | %llu values marked, %.3g per second | %.1f s   ", c[4],
                     c[11], c[10], c[14], static_cast<unsigned long long>(marks),
                     seconds > 0 ? static_cast<double>(marks) / seconds : 0.0, seconds);
        std::fflush(stderr);
    }

    const Options& options_;
    SearchState& state_;
    SolutionPrinter& printer_;
    Clock::time_point started_;
    Clock::time_point lastProgress_{};
};

// Replaces `path` with `text` as a whole: written to a temporary file beside
// it, then renamed over it. Empty on success, else what went wrong.
std::string WriteWholeFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out && (out << text) && (out.flush())) {
            out.close();
            if (std::rename(temporary.c_str(), path.c_str()) == 0) return {};
        }
    }
    const std::string problem = std::strerror(errno);
    std::remove(temporary.c_str());
    return problem;
}

int Run(const Options& options) {
    const auto started = Clock::now();
    SearchState state;
    PrepareSearchState(state, options.upperBound, options.start ? &*options.start : nullptr);
    SolutionPrinter printer(options);
    Census census(options.classesFile.has_value());
    if (options.census) printer.CountInto(census);
    bool complete = false;
    SearchCounters counters;
    if (const int threads = ThreadsFor(options); threads > 1 || options.shards > 1) {
        const SplitOutcome outcome = RunSplit(state, options, threads, printer);
        complete = outcome.complete;
        counters = outcome.counters;
    } else {
        DriverHooks hooks(options, state, printer);
        complete = ChosenEngine(options)(state, hooks);
        hooks.FinishProgress();
        counters = state.counters;
    }
    if (!printer.FailedCheck().empty()) {
        std::cerr << "zanthe-search: internal error: " << printer.FailedCheck() << '\n';
        return kExitFailedCheck;
    }
    if (options.classesFile) {
        if (const std::string problem = WriteWholeFile(*options.classesFile, ClassLines(census));
            !problem.empty()) {
            std::cerr << "zanthe-search: --classes " << *options.classesFile << ": " << problem << '\n';
            return kExitCannotWrite;
        }
    }
    if (options.census)
        std::cout << (options.json ? CensusJson(census, options.upperBound)
                                   : CensusText(census, options.upperBound));
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    RunView run{options.upperBound,
                printer.Count(),
                printer.Smallest(),
                counters.marks,
                counters.workingDisplays,
                seconds,
                complete};
    if (options.shards > 1) {
        run.shard = std::to_string(options.shard) + "/" + std::to_string(options.shards);
        if (const auto& st = options.start)
            run.start = std::to_string(st->c04) + "," + std::to_string(st->c11) + "," +
                        std::to_string(st->c10) + "," + std::to_string(st->c14) + "," +
                        std::to_string(st->c09);
    }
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
        case ParsedCommandLine::Action::merge:
            if (const std::string problem = MergeShards(parsed.mergeFiles, std::cout); !problem.empty()) {
                std::cerr << "zanthe-search: --merge: " << problem << '\n';
                return kExitBadCommandLine;
            }
            return 0;
        case ParsedCommandLine::Action::run:
            break;
    }
    return Run(parsed.options);
}
