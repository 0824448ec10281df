// Takes the solutions of a run in order, checks each one, numbers it and
// prints it, whether they come straight from the search or from the
// threads of a split run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "driver/run_output.h"
#include "driver/run_settings.h"
#include "driver/unit_consumer.h"
#include "engine/census.h"
#include "engine/cube_model.h"

namespace zanthe::driver {

class SolutionPrinter : public UnitConsumer {
public:
    SolutionPrinter(const RunSettings& settings, RunOutput& output) : settings_(settings), output_(output) {}

    // Counts every solution into `census` too: a split run's in the worker
    // threads, unit by unit.
    void CountInto(Census& census) { census_ = &census; }
    // A split run's census also writes each class to `log` as the unit that
    // counted it is combined (the classes file of a resumable run).
    void LogClassesTo(RunOutput& log) { classesLog_ = &log; }

    // The next solution; `reportedBound` is the search's smallest upper
    // bound at the solution (checked against the cube when reducing).
    // False when it fails its check, when the run has printed all the
    // solutions it may print, or when the output cannot be written.
    bool Take(const CubeCells& cells, std::int32_t reportedBound);

    // A split run's units: a quiet run's sinks check and count the cubes in
    // the worker threads and hold none; a printing run's sinks hold the
    // unit's cubes (in a temporary file beyond a few hundred kilobytes)
    // until Combine prints them.
    std::unique_ptr<UnitSink> NewSink() override;
    bool Combine(UnitSink& sink) override;

    // Where a resumed run's output stood.
    void Restore(std::int64_t count, std::optional<std::int32_t> smallest) {
        count_ = count;
        smallest_ = smallest;
    }

    std::int64_t Count() const { return count_; }
    std::optional<std::int32_t> Smallest() const { return smallest_; }
    const std::string& FailedCheck() const { return failedCheck_; }
    bool ReachedMaximum() const { return settings_.maxSolutions && count_ >= *settings_.maxSolutions; }

private:
    // Take without the census: checks, numbers and prints.
    bool Print(const CubeCells& cells, std::int32_t reportedBound);
    void Fail(std::int64_t number, const std::string& fault) {
        failedCheck_ = "solution " + std::to_string(number) + " fails its check: " + fault;
    }

    const RunSettings& settings_;
    Census* census_ = nullptr;
    RunOutput* classesLog_ = nullptr;
    RunOutput& output_;
    std::int64_t count_ = 0;
    std::optional<std::int32_t> smallest_;
    std::string failedCheck_;
};

}  // namespace zanthe::driver
