// zanthe-search: the cube search without the window, for terminals and
// scripts.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/census_output.h"
#include "driver/checkpoint.h"
#include "driver/merge.h"
#include "driver/options.h"
#include "driver/progress_line.h"
#include "driver/readable_text.h"
#include "driver/run_output.h"
#include "driver/solution_output.h"
#include "driver/solution_printer.h"
#include "driver/split_run.h"
#include "driver/stop_signals.h"
#include "engine/search.h"

namespace zanthe::driver {
namespace {

constexpr int kExitCannotWrite = 1;
constexpr int kExitBadCommandLine = 2;
constexpr int kExitFailedCheck = 3;
constexpr int kExitAfterSignal = 128;  // plus the signal's number

using Clock = std::chrono::steady_clock;

class DriverHooks : public SearchHooks {
public:
    DriverHooks(const Options& options, SearchState& state, SolutionPrinter& printer)
        : options_(options), state_(state), printer_(printer), started_(Clock::now()) {}

    bool ReduceUpperBound() override { return options_.reduce; }

    void ShowWorkingValues() override {
        if (options_.progress) ShowProgress(false);
    }

    bool PumpEvents() override { return StopSignals::StopSignal() == 0; }

    bool ReportSolution() override { return printer_.Take(state_.cells, state_.smallestUpperBound); }

    void FinishProgress() {
        if (options_.progress) ShowProgress(true);
    }

private:
    // The working values, the values marked, their rate and the time taken.
    void ShowProgress(bool last) {
        const auto t = Clock::now();
        if (!last && !progress_.Due(t)) return;
        const double seconds = std::chrono::duration<double>(t - started_).count();
        const auto marks = state_.counters.marks;
        const CubeCells& c = state_.cells;
        char values[64];
        std::snprintf(values, sizeof values, "c04 %d c11 %d c10 %d c14 %d", c[4], c[11], c[10], c[14]);
        progress_.Write(std::string(values) + " | " + CountText(marks, "value marked", "values marked") +
                            ", " + RateText(seconds > 0 ? static_cast<double>(marks) / seconds : 0.0) +
                            " | " + DurationText(seconds),
                        t, last);
    }

    const Options& options_;
    SearchState& state_;
    SolutionPrinter& printer_;
    Clock::time_point started_;
    ProgressLine progress_;
};

// A checkpoint to resume from: none when there is no file yet, else the
// file's checkpoint, checked against the command; `error` when it cannot be
// resumed.
struct Resumption {
    std::optional<Checkpoint> checkpoint;
    std::string error;
};

Resumption ReadResumption(const Options& options) {
    std::ifstream in(*options.checkpoint, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    const CheckpointReading reading = ReadCheckpoint(text.str());
    if (!reading.checkpoint)
        return {std::nullopt, *options.checkpoint + ": a damaged checkpoint: " + reading.error};
    if (const std::string difference = CommandDifference(*reading.checkpoint, options); !difference.empty())
        return {std::nullopt, *options.checkpoint + ": not this command's checkpoint: " + difference};
    return {reading.checkpoint, {}};
}

std::string StartText(const StartValues& st) {
    return std::to_string(st.c04) + "," + std::to_string(st.c11) + "," + std::to_string(st.c10) + "," +
           std::to_string(st.c14) + "," + std::to_string(st.c09);
}

int Fail(const std::string& message, int status) {
    std::cerr << "zanthe-search: " << message << '\n';
    return status;
}

// The classes and line classes files the options name; what went wrong,
// naming the option, or nothing.
std::string WriteClassFiles(const Options& options, const Census& census) {
    if (options.classesFile)
        if (const std::string problem = ReplaceFile(*options.classesFile, ClassLines(census.Classes()));
            !problem.empty())
            return "--classes: " + problem;
    if (options.lineClassesFile)
        if (const std::string problem =
                ReplaceFile(*options.lineClassesFile, ClassLines(census.LineClasses()));
            !problem.empty())
            return "--line-classes: " + problem;
    return {};
}

int Run(const Options& options) {
    const auto started = Clock::now();
    SearchState state;
    PrepareSearchState(state, options.upperBound, options.start ? &*options.start : nullptr);

    Resumption resumption;
    if (options.resume) {
        resumption = ReadResumption(options);
        if (!resumption.error.empty()) return Fail("--resume: " + resumption.error, kExitBadCommandLine);
    }
    const std::optional<Checkpoint>& resumed = resumption.checkpoint;
    std::optional<SplitPlan> plan;
    if (RunsSplit(options)) {
        plan = PlanSplit(state, options);
        if (resumed && resumed->units != plan->end - plan->first)
            return Fail("--resume: " + *options.checkpoint + ": not this command's checkpoint: it counts " +
                            std::to_string(resumed->units) + " work units, this run " +
                            std::to_string(plan->end - plan->first),
                        kExitBadCommandLine);
    }
    RunOutput output;
    if (options.output) {
        const std::string problem =
            resumed ? output.Continue(*options.output, resumed->outputBytes) : output.Create(*options.output);
        if (!problem.empty())
            return Fail((resumed ? "--resume: " : "--output: ") + problem, kExitBadCommandLine);
    }
    SolutionPrinter printer(options, output);
    Census census(options.classesFile.has_value(), options.lineClassesFile.has_value());
    if (options.census) printer.CountInto(census);
    if (resumed) printer.Restore(resumed->solutions, resumed->smallestUpperBound);
    const double secondsBefore = resumed ? resumed->seconds : 0.0;
    auto secondsSoFar = [&] {
        return secondsBefore + std::chrono::duration<double>(Clock::now() - started).count();
    };

    bool complete = false;
    SearchCounters counters;
    if (plan) {
        // The checkpoint follows the output at most half a second behind,
        // and always at the end and before a stopped unit's part.
        std::string checkpointProblem;
        auto lastSaved = Clock::now();
        const SaveProgress save = [&](const SplitPosition& position, bool now) {
            if (!options.checkpoint || (!now && Clock::now() - lastSaved < std::chrono::milliseconds(500)))
                return;
            output.Sync();
            Checkpoint c = CheckpointOf(options);
            c.unitsDone = position.unitsDone;
            c.units = plan->end - plan->first;
            c.freshStart = position.freshStart;
            c.outputBytes = output.Bytes();
            c.solutions = printer.Count();
            c.smallestUpperBound = printer.Smallest();
            c.marks = position.counters.marks;
            c.workingDisplays = position.counters.workingDisplays;
            c.seconds = secondsSoFar();
            if (std::string problem = ReplaceFile(*options.checkpoint, CheckpointText(c)); !problem.empty())
                checkpointProblem = std::move(problem);
            lastSaved = Clock::now();
        };
        SplitPosition from;
        if (resumed) {
            from.unitsDone = resumed->unitsDone;
            from.freshStart = resumed->freshStart;
            from.counters = {resumed->marks, resumed->workingDisplays};
        }
        const SplitOutcome outcome =
            RunSplit(state, options, *plan, ThreadsFor(options), printer, from, save);
        complete = outcome.complete;
        counters = outcome.counters;
        if (!checkpointProblem.empty())
            std::cerr << "zanthe-search: --checkpoint: " << checkpointProblem << '\n';
    } else {
        DriverHooks hooks(options, state, printer);
        complete = ChosenEngine(options)(state, hooks);
        hooks.FinishProgress();
        counters = state.counters;
    }
    if (!printer.FailedCheck().empty())
        return Fail("internal error: " + printer.FailedCheck(), kExitFailedCheck);
    // A run that looks for class leaders only meets part of its solutions;
    // the census counts them all.
    const std::uint64_t solutions = options.leadersOnly ? census.Total().solutions : printer.Count();
    RunView run{options.upperBound,
                static_cast<std::int64_t>(solutions),
                printer.Smallest(),
                counters.marks,
                counters.workingDisplays,
                secondsSoFar(),
                complete};
    if (options.shards > 1) {
        run.shard = std::to_string(options.shard) + "/" + std::to_string(options.shards);
        if (options.start) run.start = StartText(*options.start);
    }
    if (const std::string problem = WriteClassFiles(options, census); !problem.empty())
        return Fail(problem, kExitCannotWrite);
    if (options.census)
        output.Write(options.json ? CensusJson(census, options.upperBound)
                                  : CensusText(census, options.upperBound));
    output.Write(options.json ? SummaryJson(run) : SummaryText(run));
    output.Sync();
    if (output.Failed()) return Fail("the output could not be written", kExitFailedCheck);
    if (const int signal = StopSignals::StopSignal(); signal != 0 && !complete)
        return kExitAfterSignal + signal;
    return 0;
}

// --merge, with a census of the merged run when --census or --classes is
// given; the merged run goes to --output's file or to standard output.
int Merge(const ParsedCommandLine& parsed) {
    const Options& options = parsed.options;
    std::ofstream file;
    if (options.output) {
        file.open(*options.output, std::ios::binary);
        if (!file) return Fail("--output: " + *options.output + ": cannot be written", kExitBadCommandLine);
    }
    Census census(options.classesFile.has_value(), options.lineClassesFile.has_value());
    if (const std::string problem = MergeShards(parsed.mergeFiles, options.output ? file : std::cout,
                                                options.census ? &census : nullptr);
        !problem.empty())
        return Fail("--merge: " + problem, kExitBadCommandLine);
    if (const std::string problem = WriteClassFiles(options, census); !problem.empty())
        return Fail(problem, kExitCannotWrite);
    return 0;
}

}  // namespace
}  // namespace zanthe::driver

int main(int argc, char** argv) {
    using namespace zanthe::driver;
    const StopSignals stopSignals;  // before any other thread starts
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
            return Merge(parsed);
        case ParsedCommandLine::Action::run:
            break;
    }
    return Run(parsed.options);
}
