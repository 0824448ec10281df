#include "engine/cube_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>

namespace zanthe {

namespace {

std::string CellName(int k) { return (k < 10 ? "c0" : "c") + std::to_string(k); }

// The lines with each repeated cell read from the stored cell it repeats.
constexpr std::array<Line, 76> kLines = AllLines();
constexpr std::array<Line, 76> kStoredLines = [] {
    std::array<Line, 76> lines = kLines;
    for (Line& line : lines)
        for (int& k : line) k = DisplayedCell(k);
    return lines;
}();

// Non-zero when a line does not sum to 130: each line's cells are
// constants, so the sums need no table at run time.
template <std::size_t... I>
std::uint64_t WrongLineSums(const CubeCells& cells, std::index_sequence<I...>) {
    return (std::uint64_t{0} | ... |
            static_cast<std::uint64_t>(std::int64_t{cells[kStoredLines[I][0]]} + cells[kStoredLines[I][1]] +
                                       cells[kStoredLines[I][2]] + cells[kStoredLines[I][3]] - kLineSum));
}

// Whether the cube passes every check of FindCubeFault, in one pass without
// a branch per line or cell: nearly every cube checked is sound, and the
// search for the first fault's name runs only for one that is not. The
// repeats are told by a word with a bit for each smaller value of a pair,
// which holds them all when the lower limit is at least -32 (bounds up to
// 96); otherwise the full check decides.
template <std::size_t... I>
bool PassesEveryCheck(const CubeCells& cells, std::int32_t lowBound, std::int32_t highBound,
                      std::index_sequence<I...> pairs) {
    if (lowBound < -32) return false;
    const std::array<std::int64_t, pairs.size()> first{cells[kComplementPairs[I][0]]...};
    const std::array<std::int64_t, pairs.size()> second{cells[kComplementPairs[I][1]]...};
    const auto span =
        static_cast<std::uint64_t>(std::max<std::int64_t>(std::int64_t{highBound} - lowBound - 1, 0));
    std::uint64_t wrong = WrongLineSums(cells, std::make_index_sequence<kStoredLines.size()>{});
    std::uint64_t smallerValues = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::int64_t a = first[i], b = second[i];
        wrong |= static_cast<std::uint64_t>(a + b - kComplementSum);
        wrong |= std::uint64_t{static_cast<std::uint64_t>(a - lowBound - 1) >= span};
        wrong |= std::uint64_t{static_cast<std::uint64_t>(b - lowBound - 1) >= span};
        smallerValues |= std::uint64_t{1} << ((32 - std::min(a, b)) & 63);
    }
    return wrong == 0 && std::popcount(smallerValues) == static_cast<int>(pairs.size());
}

}  // namespace

std::string FindCubeFault(const CubeCells& cells, std::int32_t lowBound, std::int32_t highBound) {
    if (PassesEveryCheck(cells, lowBound, highBound, std::make_index_sequence<kComplementPairs.size()>{}))
        return {};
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
