#include "driver/commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/census_output.h"
#include "driver/census_shard.h"
#include "driver/checkpoint.h"
#include "driver/merge.h"
#include "driver/progress_line.h"
#include "driver/readable_text.h"
#include "driver/run_output.h"
#include "driver/run_settings.h"
#include "driver/show.h"
#include "driver/solution_output.h"
#include "driver/solution_printer.h"
#include "driver/split_run.h"
#include "driver/stop_signals.h"
#include "driver/written_files.h"
#include "engine/search.h"
#include "engine/version.h"

namespace zanthe::driver {
namespace {

using Clock = std::chrono::steady_clock;

class DriverHooks : public SearchHooks {
public:
    DriverHooks(const RunSettings& settings, SearchState& state, SolutionPrinter& printer)
        : settings_(settings), state_(state), printer_(printer), started_(Clock::now()) {}

    bool ReduceUpperBound() override { return settings_.reduce; }

    void ShowWorkingValues() override {
        if (settings_.progress) ShowProgress(false);
    }

    bool PumpEvents() override { return StopSignals::StopSignal() == 0; }
    const std::atomic<bool>* StopFlag() override { return StopSignals::Stopping(); }

    bool ReportSolution() override { return printer_.Take(state_.cells, state_.smallestUpperBound); }

    void FinishProgress() {
        if (settings_.progress) ShowProgress(true);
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

    const RunSettings& settings_;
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

Resumption ReadResumption(const Options& options, const RunSettings& settings) {
    std::ifstream in(*options.checkpoint, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    const CheckpointReading reading = ReadCheckpoint(text.str());
    if (!reading.checkpoint)
        return {std::nullopt, Printable(*options.checkpoint) + ": a damaged checkpoint: " + reading.error};
    if (const std::string difference = CommandDifference(*reading.checkpoint, settings); !difference.empty())
        return {std::nullopt, Printable(*options.checkpoint) + ": not this command's checkpoint: " + difference};
    return {reading.checkpoint, {}};
}

int Fail(const std::string& message, int status) {
    std::cerr << "zanthe-search: " << message << '\n';
    return status;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The classes a resumed census counted before, from its classes file: the
// form it has while the run goes on, cut back to where the checkpoint was
// taken, or, once the run had ended, the final form. With the first, the
// file is opened in `log` to go on. Empty, or what is wrong.
std::string ResumeClasses(const std::string& path, const Checkpoint& checkpoint, Census& census,
                          RunOutput& log) {
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text) return path + ": the classes file cannot be read";
    const bool final = checkpoint.unitsDone == checkpoint.units && text->starts_with("{\"class\"");
    if (!final && text->size() < checkpoint.classesBytes)
        return path + ": the classes file holds " + std::to_string(text->size()) + " bytes, fewer than the " +
               std::to_string(checkpoint.classesBytes) + " the checkpoint records";
    std::vector<CubeClass> classes;
    if (std::string problem = ReadClassLines(
            final ? std::string_view(*text) : std::string_view(*text).substr(0, checkpoint.classesBytes),
            final, classes);
        !problem.empty())
        return path + ":" + problem;
    std::uint64_t counted = 0;
    for (const auto& [bound, row] : checkpoint.censusRows) counted += row.allClasses;
    if (classes.size() != counted)
        return path + ": the classes file holds " + std::to_string(classes.size()) +
               " classes, the checkpoint's census " + std::to_string(counted);
    for (const CubeClass& c : classes) census.AddClass(c);
    return final ? std::string() : log.Continue(path, checkpoint.classesBytes);
}

// The files a run replaces as a whole: what an earlier run killed while it
// replaced them left behind goes first.
void RemoveLeftoversOf(const Options& options) {
    for (const auto& file : {options.output, options.checkpoint, options.classesFile, options.lineClassesFile})
        if (file) RemoveLeftovers(*file);
}

// The units a checkpoint counts as done after the output's last solution,
// from `emptyFrom` on, are run again before the run goes on, each to its
// first solution: a checkpoint that claims more units done than were run
// would leave their solutions out. So that a resumption costs little, they
// are run as far as their expected work stays within a sixteenth of that of
// all units done.
std::string EmptyUnitsProblem(const SearchState& state, const RunSettings& settings, const SplitPlan& plan,
                              const Checkpoint& resumed, std::size_t emptyFrom) {
    const std::size_t done = plan.first + static_cast<std::size_t>(resumed.unitsDone);
    if (emptyFrom >= done) return {};
    // A run without shards or progress line has not estimated it yet (0.5 s
    // at U = 80).
    const std::vector<double> work = plan.work.empty() ? ExpectedWork(state, plan.units) : plan.work;
    if (work.size() != plan.units.size()) return {};  // stopped by a signal
    double budget = 0;
    for (std::size_t i = plan.first; i < done; ++i) budget += work[i] / 16;
    std::size_t checked = emptyFrom;
    for (double sum = 0; checked < done && (sum += work[checked]) <= budget;) ++checked;
    const std::size_t first = FirstUnitWithASolution(state, settings.engine, plan.units, emptyFrom, checked);
    if (first == checked) return {};
    const WorkUnit& unit = plan.units[first];
    std::string where = "c04 = " + std::to_string(unit.c04);
    if (unit.c11) where += ", c11 = " + std::to_string(*unit.c11);
    return "\"unitsDone\" is " + std::to_string(resumed.unitsDone) + ", but work unit " + std::to_string(first) +
           " (" + where + "), counted as done, holds solutions that the output lacks";
}

}  // namespace

RunSettings SettingsOf(const Options& o) {
    RunSettings s;
    s.upperBound = o.upperBound;
    s.start = o.start;
    s.reduce = o.reduce;
    s.maxSolutions = o.maxSolutions;
    s.json = o.json;
    s.quiet = o.quiet;
    s.progress = o.progress;
    // A run with reduction, or one that stops after a number of solutions,
    // runs on one thread, since each solution decides how the rest of the
    // run goes.
    if (o.reduce || o.maxSolutions)
        s.threads = 1;
    else
        s.threads = o.threads ? static_cast<int>(*o.threads)
                              : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    s.shard = o.shard;
    s.shards = o.shards;
    s.checkpoint = o.checkpoint.has_value();
    // A checkpoint records how many units are done.
    s.split = s.threads > 1 || s.shards > 1 || s.checkpoint;
    s.census = o.census;
    s.classes = o.classesFile.has_value();
    s.lineClasses = o.lineClassesFile.has_value();
    // With --quiet no solution is written, so a census may skip those that
    // lead no class.
    s.leadersOnly = o.census && o.quiet && !o.referenceEngine;
    s.engine = o.referenceEngine ? RunSearch : s.leadersOnly ? RunLeaderSearch : RunFastSearch;
    return s;
}

int RunCommand(const Options& options, const RunSettings& settings) {
    const auto started = Clock::now();
    const RunIdentity runIdentity = NewRunIdentity();
    // One run at a time on a checkpoint, and so on its output: a second one
    // (a batch task requeued while its first copy still runs) is refused
    // before it touches any file.
    CheckpointLock lock;
    if (options.checkpoint)
        if (const std::string problem = lock.Take(*options.checkpoint); !problem.empty())
            return Fail("--checkpoint: " + problem, lock.Refused() ? kExitBadCommandLine : kExitCannotWrite);
    RemoveLeftoversOf(options);
    SearchState state;
    PrepareSearchState(state, settings.upperBound, settings.start ? &*settings.start : nullptr);

    Resumption resumption;
    if (options.resume) {
        resumption = ReadResumption(options, settings);
        if (!resumption.error.empty()) return Fail("--resume: " + resumption.error, kExitBadCommandLine);
    }
    const std::optional<Checkpoint>& resumed = resumption.checkpoint;
    std::optional<SplitPlan> plan;
    if (settings.split) {
        plan = PlanSplit(state, settings);
        // Stopped while the units were planned: nothing is written yet.
        if (const int signal = StopSignals::StopSignal(); signal != 0) return kExitAfterSignal + signal;
        if (resumed) {
            std::size_t emptyFrom = 0;
            std::string problem = RunDifference(*resumed, settings, *options.output, plan->units, plan->first,
                                                plan->end - plan->first, emptyFrom);
            if (problem.empty()) problem = EmptyUnitsProblem(state, settings, *plan, *resumed, emptyFrom);
            if (const int signal = StopSignals::StopSignal(); signal != 0) return kExitAfterSignal + signal;
            if (!problem.empty())
                return Fail("--resume: " + Printable(*options.checkpoint) + ": does not fit the run or its output: " +
                                problem,
                            kExitBadCommandLine);
        }
    }
    // A resumable census keeps its classes file as a log of the classes so
    // far; without a checkpoint the classes wait in memory for the end.
    RunOutput classesLog;
    const bool logsClasses = options.checkpoint && options.classesFile;
    Census census(settings.classes, settings.lineClasses);
    if (resumed) {
        for (const auto& [bound, row] : resumed->censusRows) census.AddRow(bound, row);
        if (logsClasses)
            if (const std::string problem = ResumeClasses(*options.classesFile, *resumed, census, classesLog);
                !problem.empty())
                return Fail("--resume: " + problem, kExitBadCommandLine);
    } else if (logsClasses) {
        if (const std::string problem = classesLog.Create(*options.classesFile); !problem.empty())
            return Fail("--classes: " + problem, kExitCannotWrite);
    }
    RunOutput output;
    if (options.output) {
        const std::string problem =
            resumed ? output.Continue(*options.output, resumed->outputBytes) : output.Create(*options.output);
        if (!problem.empty())
            return Fail((resumed ? "--resume: " : "--output: ") + problem,
                        resumed ? kExitBadCommandLine : kExitCannotWrite);
    }
    SolutionPrinter printer(settings, output);
    if (settings.census) printer.CountInto(census);
    if (logsClasses) printer.LogClassesTo(classesLog);
    if (resumed) printer.Restore(resumed->solutions, resumed->smallestUpperBound);
    const double secondsBefore = resumed ? resumed->seconds : 0.0;
    auto secondsSoFar = [&] {
        return secondsBefore + std::chrono::duration<double>(Clock::now() - started).count();
    };

    bool complete = false;
    SearchCounters counters;
    std::string writeProblem;  // the first output that could not be written, and why
    if (plan) {
        // The checkpoint follows the output at most half a second behind,
        // and always at the end and before a stopped unit's part.
        std::string checkpointProblem;
        auto lastSaved = Clock::now();
        const SaveProgress save = [&](const SplitPosition& position, bool now) {
            if (output.Failed() || classesLog.Failed()) return false;
            if (!options.checkpoint || (!now && Clock::now() - lastSaved < std::chrono::milliseconds(500)))
                return true;
            output.Sync();
            if (logsClasses) classesLog.Sync();
            // The checkpoint before stays: it records only what reached the
            // disk, and a resumed run goes on from there.
            if (output.Failed() || classesLog.Failed()) return false;
            Checkpoint c = CheckpointOf(settings);
            c.unitsDone = position.unitsDone;
            c.units = plan->end - plan->first;
            c.freshStart = position.freshStart;
            c.outputBytes = output.Bytes();
            c.solutions = printer.Count();
            c.smallestUpperBound = printer.Smallest();
            c.marks = position.counters.marks;
            c.workingDisplays = position.counters.workingDisplays;
            c.seconds = secondsSoFar();
            if (settings.census) c.censusRows = census.Rows();
            if (logsClasses) c.classesBytes = classesLog.Bytes();
            if (std::string problem = ReplaceFile(*options.checkpoint, CheckpointText(c)); !problem.empty()) {
                checkpointProblem = "--checkpoint: " + problem;
                return false;
            }
            lastSaved = Clock::now();
            return true;
        };
        SplitPosition from;
        if (resumed) {
            from.unitsDone = resumed->unitsDone;
            from.freshStart = resumed->freshStart;
            from.counters = {resumed->marks, resumed->workingDisplays};
        }
        const SplitOutcome outcome = RunSplit(state, settings, *plan, printer, from, save);
        complete = outcome.complete;
        counters = outcome.counters;
        writeProblem = classesLog.Failed() ? "--classes: " + classesLog.Problem() : checkpointProblem;
    } else {
        DriverHooks hooks(settings, state, printer);
        complete = settings.engine(state, hooks);
        hooks.FinishProgress();
        counters = state.counters;
    }
    if (!printer.FailedCheck().empty())
        return Fail("internal error: " + printer.FailedCheck(), kExitFailedCheck);
    // A run that looks for class leaders only meets part of its solutions;
    // the census counts them all.
    const std::int64_t solutions =
        settings.leadersOnly ? static_cast<std::int64_t>(census.Total().solutions) : printer.Count();
    RunSummary run{settings.upperBound,      solutions,      printer.Smallest(), counters.marks,
                counters.workingDisplays, secondsSoFar(), complete};
    if (settings.shards > 1) {
        run.shard = settings.shard;
        run.shards = settings.shards;
        run.start = settings.start;
        run.slice = {plan->first, plan->end, plan->units.size()};
    }
    // A resumable run's classes file stays the log of its classes until the
    // run has ended, so that the next resumption can cut it back.
    if (options.classesFile && (complete || !options.checkpoint) && writeProblem.empty() && !output.Failed()) {
        if (const std::string problem = ReplaceFile(*options.classesFile, ClassLines(census.Classes()));
            !problem.empty() && writeProblem.empty())
            writeProblem = "--classes: " + problem;
    }
    if (options.lineClassesFile && writeProblem.empty() && !output.Failed()) {
        if (const std::string problem = ReplaceFile(*options.lineClassesFile, ClassLines(census.LineClasses()));
            !problem.empty() && writeProblem.empty())
            writeProblem = "--line-classes: " + problem;
    }
    if (settings.census && settings.quiet && settings.shards > 1) {
        CensusShard identity;
        identity.version = kVersion;
        identity.run = runIdentity;
        identity.upperBound = settings.upperBound;
        identity.shard = settings.shard;
        identity.shards = settings.shards;
        identity.slice = run.slice;
        output.Write(CensusShardHeader(identity) + CensusJson(census, settings.upperBound) + SummaryJson(run));
    } else {
        if (settings.census)
            output.Write(settings.json ? CensusJson(census, settings.upperBound)
                                       : CensusText(census, settings.upperBound));
        output.Write(settings.json ? SummaryJson(run) : SummaryText(run));
    }
    output.Sync();
    if (output.Failed()) return Fail(output.Problem(), kExitCannotWrite);
    if (!writeProblem.empty()) return Fail(writeProblem, kExitCannotWrite);
    if (const int signal = StopSignals::StopSignal(); signal != 0 && !complete)
        return kExitAfterSignal + signal;
    return 0;
}

int MergeCommand(const ParsedCommandLine& parsed) {
    const Options& options = parsed.options;
    RemoveLeftoversOf(options);
    // The merged run replaces the output only once it is complete: a
    // refused, stopped or killed merge leaves the earlier file as it was.
    RunOutput out;
    if (options.output)
        if (const std::string problem = out.Replace(*options.output); !problem.empty())
            return Fail("--output: " + problem, kExitCannotWrite);
    // A stop signal ends a merge, whatever it was doing, with 128 + N.
    auto refused = [](const std::string& problem) {
        if (const int signal = StopSignals::StopSignal(); signal != 0) return kExitAfterSignal + signal;
        return Fail("--merge: " + problem, kExitBadCommandLine);
    };
    if (IsCensusShardFile(parsed.mergeFiles.front())) {
        if (options.classesFile || options.lineClassesFile)
            return Fail(std::string(options.classesFile ? "--classes" : "--line-classes") +
                            ": census shards hold no cubes; merge the shards' JSON outputs with their cubes",
                        kExitBadCommandLine);
        std::string report;
        if (const std::string problem = MergeCensusShards(parsed.mergeFiles, parsed.verifyFiles, out, report);
            !problem.empty())
            return refused(problem);
        if (!report.empty()) std::cerr << "zanthe-search: --merge: " << report << '\n';
    } else {
        if (!parsed.verifyFiles.empty())
            return Fail("--verify-with: compares census shards (--census -q --shard K/N) only",
                        kExitBadCommandLine);
        Census census(options.classesFile.has_value(), options.lineClassesFile.has_value());
        if (const std::string problem =
                MergeShards(parsed.mergeFiles, out, options.census ? &census : nullptr);
            !problem.empty())
            return refused(problem);
        for (const auto& [option, file, classes] :
             {std::tuple{"--classes", options.classesFile, census.Classes()},
              {"--line-classes", options.lineClassesFile, census.LineClasses()}})
            if (file)
                if (const std::string problem = ReplaceFile(*file, ClassLines(classes)); !problem.empty())
                    return Fail(std::string(option) + ": " + problem, kExitCannotWrite);
    }
    if (const int signal = StopSignals::StopSignal(); signal != 0) return kExitAfterSignal + signal;
    if (const std::string problem = out.Commit(); !problem.empty()) return Fail(problem, kExitCannotWrite);
    return 0;
}

int ShowCommand(const ParsedCommandLine& parsed) {
    RunOutput out;
    if (parsed.options.output)
        if (const std::string problem = out.Create(*parsed.options.output); !problem.empty())
            return Fail("--output: " + problem, kExitCannotWrite);
    const std::string problem = ShowFiles(parsed.showFiles, out);
    out.Sync();
    if (const int signal = StopSignals::StopSignal(); signal != 0) return kExitAfterSignal + signal;
    if (out.Failed()) return Fail(out.Problem(), kExitCannotWrite);
    if (!problem.empty()) return Fail("--show: " + problem, kExitBadCommandLine);
    return 0;
}

int PrintText(const std::string& text) {
    RunOutput out;
    out.Write(text);
    if (out.Failed()) return Fail(out.Problem(), kExitCannotWrite);
    return 0;
}

}  // namespace zanthe::driver

