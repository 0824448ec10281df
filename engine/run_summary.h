// The words that close a run, the same in the window and in the driver.
#pragma once

#include <cstdint>
#include <string>

namespace zanthe {

// "computation terminated", a line feed, then how many solutions were found.
inline std::string SummaryMessage(std::int64_t solutionCount) {
    std::string text = "computation terminated\n";
    if (solutionCount == 0) return text + "no solution was found.";
    if (solutionCount == 1) return text + "exactly one solution was found.";
    return text + std::to_string(solutionCount) + " solutions were found.";
}

}  // namespace zanthe
