#include "engine/cube_check.h"

#include <algorithm>
#include <array>
#include <limits>

namespace zanthe {

namespace {

std::string CellName(int k) { return (k < 10 ? "c0" : "c") + std::to_string(k); }

}  // namespace

std::string FindCubeFault(const CubeCells& cells, std::int32_t lowBound, std::int32_t highBound) {
    // The lines read each repeated cell from the stored cell it repeats.
    static const std::array<Line, 76> kLines = AllLines();
    static const std::array<Line, 76> kStoredLines = [] {
        std::array<Line, 76> lines = kLines;
        for (Line& line : lines)
            for (int& k : line) k = DisplayedCell(k);
        return lines;
    }();
    for (std::size_t i = 0; i < kStoredLines.size(); ++i) {
        std::int64_t sum = 0;
        for (int k : kStoredLines[i]) sum += cells[k];
        if (sum != kLineSum) {
            const Line& line = kLines[i];
            return "the line " + CellName(line[0]) + " " + CellName(line[1]) + " " + CellName(line[2]) + " " +
                   CellName(line[3]) + " sums to " + std::to_string(sum);
        }
    }
    for (const CellPair& pair : kComplementPairs)
        if (std::int64_t{cells[pair[0]]} + cells[pair[1]] != kComplementSum)
            return "the pair " + CellName(pair[0]) + " " + CellName(pair[1]) + " does not add up to 65";
    for (int k : kStoredCells)
        if (cells[k] <= lowBound || cells[k] >= highBound)
            return CellName(k) + " = " + std::to_string(cells[k]) + " lies outside the value range";
    // The 52 stored values are the 26 pairs x, 65 - x, and x = 65 - x has no
    // whole solution: they are distinct when the smaller values of the pairs
    // are. Those are at most 32: when they lie within 64 values of it, a word
    // of bits tells repeats, otherwise all pairs of them are compared.
    std::array<std::int32_t, kComplementPairs.size()> smaller;
    for (std::size_t i = 0; i < smaller.size(); ++i)
        smaller[i] = std::min(cells[kComplementPairs[i][0]], cells[kComplementPairs[i][1]]);
    bool repeated = false;
    if (32 - std::int64_t{*std::min_element(smaller.begin(), smaller.end())} < 64) {
        std::uint64_t seen = 0;
        for (std::int32_t v : smaller) {
            const std::uint64_t bit = std::uint64_t{1} << (32 - v);
            repeated |= (seen & bit) != 0;
            seen |= bit;
        }
    } else {
        int equal = 0;
        for (std::int32_t a : smaller)
            for (std::int32_t b : smaller) equal += a == b;
        repeated = equal > static_cast<int>(smaller.size());
    }
    if (repeated) return "two stored cells hold the same value";
    return {};
}

std::string FindWrittenCubeFault(const CubeCells& written, std::int32_t lowBound, std::int32_t highBound) {
    for (const RepeatedCell& r : kRepeatedCells)
        if (written[r.cell] != written[r.source])
            return CellName(r.cell) + " = " + std::to_string(written[r.cell]) + " does not repeat " +
                   CellName(r.source) + " = " + std::to_string(written[r.source]);
    return FindCubeFault(written, lowBound, highBound);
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
