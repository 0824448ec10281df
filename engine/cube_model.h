// The cube's vocabulary: cell numbering, the 76 lines, the 26 complement
// pairs, the 12 repeated cells and the formulas that derive every stored cell
// from the eight free cells.
#pragma once

#include <array>
#include <cstdint>

namespace zanthe {

// Cells are numbered c01 ... c64: k = 16*(layer-1) + 4*(row-1) + column.
inline constexpr int kCellCount = 64;
inline constexpr int kStoredCellCount = 52;
inline constexpr int kLineSum = 130;
inline constexpr int kComplementSum = 65;

constexpr int CellNumber(int layer, int row, int column) { return 16 * (layer - 1) + 4 * (row - 1) + column; }

// The 64 cell values; entry k holds ck (index 0 is unused, so that the code
// can say cells[4] for c04). The 12 repeated cells are never written.
struct CubeCells {
    std::array<std::int32_t, kCellCount + 1> value{};

    constexpr std::int32_t& operator[](int k) { return value[k]; }
    constexpr std::int32_t operator[](int k) const { return value[k]; }
    friend constexpr bool operator==(const CubeCells&, const CubeCells&) = default;
};

// A cell that only repeats the value of a stored cell.
struct RepeatedCell {
    int cell;
    int source;
};

// Corners repeat c01 or c04, centre cells c22 or c23, alternating like a
// chess board.
inline constexpr std::array<RepeatedCell, 12> kRepeatedCells{{
    {13, 4},
    {16, 1},
    {26, 23},
    {27, 22},
    {38, 23},
    {39, 22},
    {42, 22},
    {43, 23},
    {49, 4},
    {52, 1},
    {61, 1},
    {64, 4},
}};

// The stored cell whose value each cell shows: the cell itself, or the
// source of a repeated cell; index 0 unused.
inline constexpr std::array<std::uint8_t, kCellCount + 1> kDisplayedCell = [] {
    std::array<std::uint8_t, kCellCount + 1> shown{};
    for (int k = 0; k <= kCellCount; ++k) shown[k] = static_cast<std::uint8_t>(k);
    for (const RepeatedCell& r : kRepeatedCells) shown[r.cell] = static_cast<std::uint8_t>(r.source);
    return shown;
}();

constexpr int DisplayedCell(int k) { return kDisplayedCell[k]; }

constexpr bool IsStoredCell(int k) { return DisplayedCell(k) == k; }

// The 52 stored cells, rising.
inline constexpr std::array<std::uint8_t, kStoredCellCount> kStoredCells = [] {
    std::array<std::uint8_t, kStoredCellCount> stored{};
    int n = 0;
    for (int k = 1; k <= kCellCount; ++k)
        if (IsStoredCell(k)) stored[n++] = static_cast<std::uint8_t>(k);
    return stored;
}();

// All 64 values of a cube with the repeated cells filled in, index 1 ... 64.
constexpr CubeCells FilledCube(const CubeCells& cells) {
    CubeCells full;
    for (int k = 1; k <= kCellCount; ++k) full[k] = cells[DisplayedCell(k)];
    return full;
}

// Loop levels of the enumeration, outermost 7 (c04) to innermost 0 (c44).
inline constexpr int kLevelCount = 8;
inline constexpr int kOuterLevel = 7;

// The free cell of each level, indexed by level.
inline constexpr std::array<int, kLevelCount> kLoopCell{44, 17, 23, 9, 14, 10, 11, 4};

// A dependent cell: its value is constant + sum of coefficient * free cell.
// Coefficients are listed in the order of the free cells c04, c11, c10, c14,
// c09, c23, c17, c44, that is by level from 7 down to 0.
struct CellFormula {
    int cell;
    int level;
    int constant;
    std::array<int, kLevelCount> coefficient;

    constexpr int CoefficientOfLevel(int lvl) const { return coefficient[kOuterLevel - lvl]; }
};

// The 44 dependent cells in the order in which the enumeration places them.
// With any values of the free cells they make all 76 lines sum to 130.
inline constexpr std::array<CellFormula, 44> kFormulas{{
    //               c04 c11 c10 c14 c09 c23 c17 c44
    {1, 7, 65, {-1, 0, 0, 0, 0, 0, 0, 0}},       {59, 6, 65, {0, -1, 0, 0, 0, 0, 0, 0}},
    {6, 6, 0, {2, -1, 0, 0, 0, 0, 0, 0}},        {54, 6, 65, {-2, 1, 0, 0, 0, 0, 0, 0}},
    {58, 5, 65, {0, 0, -1, 0, 0, 0, 0, 0}},      {55, 5, -65, {2, 0, 1, 0, 0, 0, 0, 0}},
    {7, 5, 130, {-2, 0, -1, 0, 0, 0, 0, 0}},     {15, 4, 65, {0, 0, 0, -1, 0, 0, 0, 0}},
    {2, 4, 130, {-2, 1, -1, -1, 0, 0, 0, 0}},    {3, 4, -65, {2, -1, 1, 1, 0, 0, 0, 0}},
    {5, 3, 65, {0, 0, 0, 0, -1, 0, 0, 0}},       {8, 3, -65, {0, 1, 1, 0, 1, 0, 0, 0}},
    {12, 3, 130, {0, -1, -1, 0, -1, 0, 0, 0}},   {22, 2, 65, {0, 0, 0, 0, 0, -1, 0, 0}},
    {50, 2, 130, {0, 0, 0, -1, 0, -2, 0, 0}},    {51, 2, -65, {0, 0, 0, 1, 0, 2, 0, 0}},
    {53, 2, 195, {0, -1, -1, 0, -1, -2, 0, 0}},  {56, 2, -65, {0, 0, 0, 0, 1, 2, 0, 0}},
    {57, 2, -130, {0, 1, 1, 0, 1, 2, 0, 0}},     {60, 2, 130, {0, 0, 0, 0, -1, -2, 0, 0}},
    {62, 2, -130, {2, -1, 1, 1, 0, 2, 0, 0}},    {63, 2, 195, {-2, 1, -1, -1, 0, -2, 0, 0}},
    {33, 1, 65, {0, 0, 0, 0, 0, 0, -1, 0}},      {32, 1, 0, {0, 0, 0, 0, 0, 2, -1, 0}},
    {48, 1, 65, {0, 0, 0, 0, 0, -2, 1, 0}},      {41, 0, 65, {0, 0, 0, 0, 0, 0, 0, -1}},
    {18, 0, -130, {1, 0, 1, 1, 1, 3, -1, -1}},   {19, 0, 130, {-3, 1, 0, -1, 1, 1, -1, -1}},
    {20, 0, 130, {2, -1, -1, 0, -2, -4, 1, 2}},  {21, 0, -65, {2, 0, 0, 0, 0, 0, 0, 1}},
    {24, 0, 130, {-2, 0, 0, 0, 0, 0, 0, -1}},    {25, 0, 195, {0, -1, -1, 0, -2, -2, 0, 1}},
    {28, 0, -130, {0, 1, 1, 0, 2, 2, 0, -1}},    {29, 0, 0, {-2, 1, 1, 0, 2, 2, -1, -2}},
    {30, 0, 195, {-1, 0, -1, -1, -1, -3, 1, 1}}, {31, 0, -65, {3, -1, 0, 1, -1, -1, 1, 1}},
    {34, 0, 0, {1, -1, 0, 1, -1, -1, 1, 1}},     {35, 0, 130, {1, 0, -1, -1, -1, -3, 1, 1}},
    {36, 0, -65, {-2, 1, 1, 0, 2, 4, -1, -2}},   {37, 0, -65, {-2, 1, 1, 0, 2, 2, 0, -1}},
    {40, 0, 130, {2, -1, -1, 0, -2, -2, 0, 1}},  {45, 0, 65, {2, -1, -1, 0, -2, -2, 1, 2}},
    {46, 0, 65, {-1, 1, 0, -1, 1, 1, -1, -1}},   {47, 0, -65, {-1, 0, 1, 1, 1, 3, -1, -1}},
}};

// Number of dependent cells placed at a level.
constexpr int DependentCount(int level) {
    int n = 0;
    for (const CellFormula& f : kFormulas) n += f.level == level;
    return n;
}

// The dependent cells of one level, in the order of placing.
template <int Level>
constexpr std::array<CellFormula, DependentCount(Level)> DependentsOf() {
    std::array<CellFormula, DependentCount(Level)> out{};
    int n = 0;
    for (const CellFormula& f : kFormulas)
        if (f.level == Level) out[n++] = f;
    return out;
}

// A line or pair of cells given by their numbers.
using Line = std::array<int, 4>;
using CellPair = std::array<int, 2>;

// The 76 lines that sum to 130 in every solution.
constexpr std::array<Line, 76> AllLines() {
    std::array<Line, 76> lines{};
    int n = 0;
    auto add = [&](auto cellAt) {
        Line line{};
        for (int t = 1; t <= 4; ++t) line[t - 1] = cellAt(t);
        lines[n++] = line;
    };
    for (int a = 1; a <= 4; ++a) {
        for (int b = 1; b <= 4; ++b) {
            add([&](int t) { return CellNumber(a, b, t); });  // row b of layer a
            add([&](int t) { return CellNumber(a, t, b); });  // column b of layer a
            add([&](int t) { return CellNumber(t, a, b); });  // pillar at row a, column b
        }
        // Diagonals of the planes of fixed layer, row and column.
        add([&](int t) { return CellNumber(a, t, t); });
        add([&](int t) { return CellNumber(a, t, 5 - t); });
        add([&](int t) { return CellNumber(t, a, t); });
        add([&](int t) { return CellNumber(t, a, 5 - t); });
        add([&](int t) { return CellNumber(t, t, a); });
        add([&](int t) { return CellNumber(t, 5 - t, a); });
    }
    // The four space diagonals.
    add([](int t) { return CellNumber(t, t, t); });
    add([](int t) { return CellNumber(t, t, 5 - t); });
    add([](int t) { return CellNumber(t, 5 - t, t); });
    add([](int t) { return CellNumber(5 - t, t, t); });
    return lines;
}

// The 26 pairs of stored cells whose values add up to 65.
inline constexpr std::array<CellPair, 26> kComplementPairs{{
    {1, 4},   {22, 23}, {2, 3},   {14, 15}, {50, 51}, {62, 63}, {5, 9},   {8, 12},  {53, 57},
    {56, 60}, {17, 33}, {20, 36}, {29, 45}, {32, 48}, {6, 54},  {7, 55},  {10, 58}, {11, 59},
    {18, 30}, {19, 31}, {34, 46}, {35, 47}, {21, 24}, {25, 28}, {37, 40}, {41, 44},
}};

}  // namespace zanthe
