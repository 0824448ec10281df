#include "driver/solution_output.h"

#include <cstdio>

#include "engine/run_summary.h"

namespace zanthe::driver {

std::string SolutionJson(const SolutionView& solution) {
    const CubeCells full = FilledCube(solution.cells);
    std::string text = "{\"solution\": " + std::to_string(solution.number) +
                       ", \"smallestUpperBound\": " + std::to_string(solution.smallestUpperBound) +
                       ", \"cells\": [";
    for (int k = 1; k <= kCellCount; ++k) {
        if (k > 1) text += ", ";
        text += std::to_string(full[k]);
    }
    return text + "]}\n";
}

std::string SummaryText(const RunView& run) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", run.seconds);
    std::string text = SummaryMessage(run.solutions) + "\n";
    text += "upper bound " + std::to_string(run.upperBound) + ": ";
    text += run.smallestUpperBound ? "smallest upper bound reached " + std::to_string(*run.smallestUpperBound)
                                   : std::string("no upper bound reached");
    text += ", " + std::to_string(run.marks) + " values marked, " + std::to_string(run.workingDisplays) +
            " working displays, " + seconds + " s";
    if (!run.complete) text += ", stopped before the end of the search";
    return text + "\n";
}

std::string SummaryJson(const RunView& run) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f", run.seconds);
    return "{\"summary\": {\"upperBound\": " + std::to_string(run.upperBound) +
           ", \"solutions\": " + std::to_string(run.solutions) + ", \"smallestUpperBound\": " +
           (run.smallestUpperBound ? std::to_string(*run.smallestUpperBound) : std::string("null")) +
           ", \"marks\": " + std::to_string(run.marks) +
           ", \"workingDisplays\": " + std::to_string(run.workingDisplays) + ", \"seconds\": " + seconds +
           ", \"complete\": " + (run.complete ? "true" : "false") +
           (run.shard.empty() ? std::string()
                              : ", \"shard\": \"" + run.shard + "\", \"start\": " +
                                    (run.start.empty() ? std::string("null") : "\"" + run.start + "\"")) +
           "}}\n";
}

}  // namespace zanthe::driver
