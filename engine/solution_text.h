// A solution as text for people: its number, the smallest upper bound and
// the four layers side by side, as the window shows them. The driver prints
// it; the window puts it on the clipboard.
#pragma once

#include <cstdint>
#include <string>

#include "engine/cube_model.h"

namespace zanthe {

struct SolutionView {
    std::int64_t number;              // 1 for the first solution of the run
    std::int32_t smallestUpperBound;  // smallest upper bound reached so far
    const CubeCells& cells;           // stored cells; repeated cells are filled in here
};

// "solution no.: N" (with showBound, then "    smallest upper bound: S"),
// one line per row of the four layers, and an empty line.
std::string SolutionText(const SolutionView& solution, bool showBound);

// The four layers side by side, one line per row: the body of SolutionText.
std::string LayersText(const CubeCells& cells);

}  // namespace zanthe
