/*
 * Puts a heading line above the cube's rows, and writes each row across all four layers before
 * starting the next, since the text only grows at its end.
 */
#include "engine/solution_text.h"

#include <cstdio>

namespace zanthe {

std::string SolutionText(const SolutionView& solution, bool showBound) {
    std::string text = "solution no.: " + std::to_string(solution.number);
    if (showBound) text += "    smallest upper bound: " + std::to_string(solution.smallestUpperBound);
    return text + "\n" + LayersText(solution.cells) + "\n";
}

std::string LayersText(const CubeCells& cells) {
    // The 12 repeated cells are stored as 0 and would print as 0 without this.
    const CubeCells full = FilledCube(cells);
    std::string text;
    // Room for any int32: at most 11 characters and the terminator.
    char buffer[16];
    for (int row = 1; row <= 4; ++row) {
        for (int layer = 1; layer <= 4; ++layer) {
            if (layer > 1) text += "   ";
            for (int column = 1; column <= 4; ++column) {
                std::snprintf(buffer, sizeof buffer, "%4d", full[CellNumber(layer, row, column)]);
                text += buffer;
            }
        }
        text += "\n";
    }
    return text;
}

}  // namespace zanthe
