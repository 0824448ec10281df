// Takes the solutions of a run in order, checks each one, numbers it and
// prints it, whether they come straight from the search or from the
// threads of a split run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "driver/options.h"
#include "engine/census.h"
#include "engine/cube_model.h"

namespace zanthe::driver {

class SolutionPrinter {
public:
    explicit SolutionPrinter(const Options& options) : options_(options) {}

    // Counts every solution that passes its check into `census` too.
    void CountInto(Census& census) { census_ = &census; }

    // The next solution; `reportedBound` is the search's smallest upper
    // bound at the solution (checked against the cube when reducing).
    // False when it fails its check or when the run has printed all the
    // solutions it may print.
    bool Take(const CubeCells& cells, std::int32_t reportedBound);

    std::int32_t Count() const { return count_; }
    std::optional<std::int32_t> Smallest() const { return smallest_; }
    const std::string& FailedCheck() const { return failedCheck_; }
    bool ReachedMaximum() const { return options_.maxSolutions && count_ >= *options_.maxSolutions; }

private:
    const Options& options_;
    Census* census_ = nullptr;
    std::int32_t count_ = 0;
    std::optional<std::int32_t> smallest_;
    std::string failedCheck_;
};

}  // namespace zanthe::driver
