#include "engine/cube_check.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace zanthe {

namespace {

std::string CellName(int k) { return (k < 10 ? "c0" : "c") + std::to_string(k); }

}  // namespace

std::string FindCubeFault(const CubeCells& cells, std::int32_t lowBound, std::int32_t highBound) {
    const CubeCells full = FilledCube(cells);
    for (const Line& line : AllLines()) {
        std::int64_t sum = 0;
        for (int k : line) sum += full[k];
        if (sum != kLineSum)
            return "the line " + CellName(line[0]) + " " + CellName(line[1]) + " " + CellName(line[2]) + " " +
                   CellName(line[3]) + " sums to " + std::to_string(sum);
    }
    for (const CellPair& pair : kComplementPairs)
        if (std::int64_t{full[pair[0]]} + full[pair[1]] != kComplementSum)
            return "the pair " + CellName(pair[0]) + " " + CellName(pair[1]) + " does not add up to 65";
    std::vector<std::int32_t> stored;
    for (int k = 1; k <= kCellCount; ++k) {
        if (!IsStoredCell(k)) continue;
        if (full[k] <= lowBound || full[k] >= highBound)
            return CellName(k) + " = " + std::to_string(full[k]) + " lies outside the value range";
        stored.push_back(full[k]);
    }
    std::sort(stored.begin(), stored.end());
    if (std::adjacent_find(stored.begin(), stored.end()) != stored.end())
        return "two stored cells hold the same value";
    return {};
}

std::int32_t UpperBoundOf(const CubeCells& cells) {
    std::int32_t low = std::numeric_limits<std::int32_t>::max();
    std::int32_t high = std::numeric_limits<std::int32_t>::min();
    for (int k : kStoredCells) {
        low = std::min(low, cells[k]);
        high = std::max(high, cells[k]);
    }
    return std::max(high, kComplementSum - low);
}

}  // namespace zanthe
