/*
 * Turns one solution into a JSON line and a run's totals into readable text; both functions only
 * build a string ending in a newline and leave writing it to the caller.
 */
#include "driver/solution_output.h"

#include <charconv>
#include <cstdio>

#include "driver/readable_text.h"
#include "engine/run_summary.h"

namespace zanthe::driver {

std::string SolutionJson(const SolutionView& solution) {
    // Appended with std::to_chars into one reserved string: a merge prints
    // millions of these lines.
    const CubeCells full = FilledCube(solution.cells);
    std::string line;
    // Room for 64 cells of up to 11 characters plus ", ", and 96 more for the labels and the two
    // leading numbers.
    line.reserve(64 * 13 + 96);
    // The longest 64-bit value takes 20 characters, so to_chars cannot run out of room; it adds no
    // terminator, hence the append up to its end pointer.
    auto number = [&](std::int64_t v) {
        char digits[24];
        line.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    };
    line += "{\"solution\": ";
    number(solution.number);
    line += ", \"smallestUpperBound\": ";
    number(solution.smallestUpperBound);
    line += ", \"cells\": [";
    // Cells count from 1, so full[0] is never written.
    for (int k = 1; k <= kCellCount; ++k) {
        if (k > 1) line += ", ";
        number(full[k]);
    }
    line += "]}\n";
    return line;
}

std::string SummaryText(const RunSummary& run) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", run.seconds);
    std::string text = SummaryMessage(run.solutions) + "\n";
    text += "upper bound " + std::to_string(run.upperBound) + ": ";
    // Tests whether a bound exists, not its value.
    text += run.smallestUpperBound ? "smallest upper bound reached " + std::to_string(*run.smallestUpperBound)
                                   : std::string("no upper bound reached");
    text += ", " + CountText(run.marks, "value marked", "values marked") + ", " +
            CountText(run.workingDisplays, "working display", "working displays") + ", " + seconds + " s";
    if (!run.complete) text += ", stopped before the end of the search";
    return text + "\n";
}

}  // namespace zanthe::driver
