#include "engine/cube_model.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/cube_check.h"
#include "recording_hooks.h"

namespace zanthe {
namespace {

using testing::CubeFromRows;

// The first solution from the default start values with U = 58.
const CubeCells kCube58 = CubeFromRows({
    52, 34, 31, 13, 42, 19, 47, 22, 23, 57, 7,  43, 13, 20, 45, 52, 41, 11, 51, 27, 9,  26,
    39, 56, 55, 39, 26, 10, 25, 54, 14, 37, 24, 53, 15, 38, 49, 39, 26, 16, 17, 26, 39, 48,
    40, 12, 50, 28, 13, 32, 33, 52, 30, 46, 18, 36, 35, 8,  58, 29, 52, 44, 21, 13,
});

TEST(CubeModel, LinesAreTheSeventySixLinesOfTheCube) {
    const auto lines = AllLines();
    std::set<std::set<int>> distinct;
    for (const Line& line : lines) distinct.insert({line.begin(), line.end()});
    EXPECT_EQ(distinct.size(), 76u);
    EXPECT_TRUE(distinct.count({1, 22, 43, 64}));
    EXPECT_TRUE(distinct.count({49, 38, 27, 16}));
    EXPECT_TRUE(distinct.count({13, 25, 37, 49}));
    EXPECT_TRUE(distinct.count({4, 19, 34, 49}));
}

TEST(CubeModel, FormulasMakeEveryLineAndPairHoldForAnyFreeCells) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-200, 200);
    for (int trial = 0; trial < 200; ++trial) {
        CubeCells cells;
        std::array<std::int32_t, kLevelCount> free{};
        for (int level = 0; level < kLevelCount; ++level) {
            free[level] = value(random);
            cells[kLoopCell[level]] = free[level];
        }
        for (const CellFormula& f : kFormulas) {
            std::int32_t w = f.constant;
            for (int level = 0; level < kLevelCount; ++level) {
                if (f.CoefficientOfLevel(level) != 0) {
                    EXPECT_GE(level, f.level) << "c" << f.cell << " reads a free cell chosen later";
                }
                w += f.CoefficientOfLevel(level) * free[level];
            }
            cells[f.cell] = w;
        }
        const CubeCells full = FilledCube(cells);
        for (const Line& line : AllLines())
            ASSERT_EQ(full[line[0]] + full[line[1]] + full[line[2]] + full[line[3]], 130);
        for (const CellPair& pair : kComplementPairs) ASSERT_EQ(full[pair[0]] + full[pair[1]], 65);
    }
}

TEST(CubeModel, KnownSolutionPassesTheCheckAndItsRepeatedCellsFollowTheRule) {
    EXPECT_EQ(FindCubeFault(kCube58, 6, 59), "");
    EXPECT_EQ(FilledCube(kCube58)[13], 13);
    EXPECT_EQ(FilledCube(kCube58)[42], 26);
    EXPECT_EQ(FilledCube(kCube58)[43], 39);
    // Of the 160 wrapped diagonal lines only the 28 main diagonals hold.
    const CubeCells full = FilledCube(kCube58);
    auto at = [&](int l, int r, int c) {
        auto wrap = [](int x) { return ((x - 1) % 4 + 4) % 4 + 1; };
        return full[CellNumber(wrap(l), wrap(r), wrap(c))];
    };
    int holding = 0;
    for (int a = 1; a <= 4; ++a) {
        for (int b = 1; b <= 4; ++b) {
            // 6 planar directions: plane `a` of each family, offset `b`.
            int planar[6] = {};
            int space[4] = {};
            for (int t = 0; t < 4; ++t) {
                planar[0] += at(a, 1 + t, b + t);
                planar[1] += at(a, 1 + t, b - t);
                planar[2] += at(1 + t, a, b + t);
                planar[3] += at(1 + t, a, b - t);
                planar[4] += at(1 + t, b + t, a);
                planar[5] += at(1 + t, b - t, a);
                // 4 space directions, starting in layer 1 at row a, column b.
                space[0] += at(1 + t, a + t, b + t);
                space[1] += at(1 + t, a + t, b - t);
                space[2] += at(1 + t, a - t, b + t);
                space[3] += at(1 + t, a - t, b - t);
            }
            for (int sum : planar) holding += sum == 130;
            for (int sum : space) holding += sum == 130;
        }
    }
    EXPECT_EQ(holding, 28);
}

constexpr CheckVariant kCheckVariants[] = {CheckVariant::kWords, CheckVariant::kLanes};

// Each stored cell changed by one breaks a line through it, whichever pass
// looks first; the message names the first line in the order of the lines.
TEST(CubeModel, CheckNamesTheFault) {
    for (const CheckVariant variant : kCheckVariants) {
        EXPECT_EQ(FindCubeFaultWith(kCube58, 6, 59, variant), "");
        for (int k : kStoredCells) {
            CubeCells broken = kCube58;
            broken[k] += 1;
            EXPECT_NE(FindCubeFaultWith(broken, 6, 59, variant).find("sums to 131"), std::string::npos)
                << "c" << k;
        }
        CubeCells broken = kCube58;
        broken[2] += 1;
        EXPECT_EQ(FindCubeFaultWith(broken, 6, 59, variant), "the line c01 c02 c03 c04 sums to 131");
        EXPECT_EQ(FindCubeFaultWith(kCube58, 7, 59, variant), "c11 = 7 lies outside the value range");
        EXPECT_EQ(FindCubeFaultWith(kCube58, 6, 58, variant), "c59 = 58 lies outside the value range");
    }
}

// Cubes that the formulas make from free cells hold every line and pair, so
// the check's verdict rests on the repeats among the 52 stored values: it
// must agree with a plain count of distinct values, under the cube's own
// bound, both near the classic range (the free cells of a known solution
// moved a little: bounds up to 96, where one pass over a word of bits
// decides, and up to 160, where two words do) and far from it (random free
// cells: all pairs are compared); and
// the cube is refused when a value lies on the limits; the verdict is the
// same under wider limits.
TEST(CubeModel, CheckFindsRepeatedStoredValuesNearAndFarFromTheClassicRange) {
    std::mt19937 random(11);
    struct Spread {
        bool nearTheSolution;  // free cells of kCube58 plus low ... high, else low ... high
        int low, high;
        int repeats = 0, distinct = 0, withinNinetySix = 0;
        int repeatsFrom97To160 = 0;  // the least value -95 ... -32, beyond one word of bits
    } spreads[] = {{true, -2, 2}, {true, -8, 8}, {false, -300, 300}, {false, -40000, 40000}, {true, -40, 40}};
    for (Spread& spread : spreads) {
        std::uniform_int_distribution<int> value(spread.low, spread.high);
        for (int trial = 0; trial < 3000; ++trial) {
            CubeCells cells;
            std::array<std::int32_t, kLevelCount> free{};
            for (int level = 0; level < kLevelCount; ++level)
                cells[kLoopCell[level]] = free[level] =
                    (spread.nearTheSolution ? kCube58[kLoopCell[level]] : 0) + value(random);
            for (const CellFormula& f : kFormulas) {
                cells[f.cell] = f.constant;
                for (int level = 0; level < kLevelCount; ++level)
                    cells[f.cell] += f.CoefficientOfLevel(level) * free[level];
            }
            std::set<std::int32_t> stored;
            for (int k = 1; k <= kCellCount; ++k)
                if (IsStoredCell(k)) stored.insert(cells[k]);
            const bool repeated = stored.size() < kStoredCellCount;
            (repeated ? spread.repeats : spread.distinct) += 1;
            const std::int32_t bound = UpperBoundOf(cells);
            spread.withinNinetySix += bound <= 96;
            spread.repeatsFrom97To160 += repeated && bound >= 97 && bound <= 160;
            for (const CheckVariant variant : kCheckVariants) {
                EXPECT_EQ(FindCubeFaultWith(cells, 64 - bound, bound + 1, variant),
                          repeated ? "two stored cells hold the same value" : "")
                    << "free cells from " << spread.low << " to " << spread.high;
                EXPECT_NE(FindCubeFaultWith(cells, 65 - bound, bound, variant), "")
                    << "a value lies on the limits";
                // Under the wider limits of U = 200 the first pass runs too
                // while every smaller value of a pair lies above -96.
                if (bound <= 200) {
                    EXPECT_EQ(FindCubeFaultWith(cells, 64 - 200, 201, variant),
                              repeated ? "two stored cells hold the same value" : "")
                        << "free cells from " << spread.low << " to " << spread.high << " under U = 200";
                }
            }
        }
    }
    // Distinct values are rare near the solution; the runs' own solutions
    // pass the same check in the census and driver tests.
    for (const Spread& spread : {spreads[0], spreads[1]}) {
        EXPECT_GT(spread.repeats, 1000);
        EXPECT_GT(spread.withinNinetySix, 2500);
    }
    EXPECT_GT(spreads[2].repeats, 100);
    EXPECT_GT(spreads[2].distinct, 100);
    EXPECT_GT(spreads[3].distinct, 100);
    EXPECT_EQ(spreads[2].withinNinetySix + spreads[3].withinNinetySix, 0);
    EXPECT_GT(spreads[4].repeatsFrom97To160, 1000);
}

TEST(CubeModel, WrittenCubeNeedsItsRepeatedCellsToRepeat) {
    const CubeCells written = FilledCube(kCube58);
    EXPECT_EQ(FindWrittenCubeFault(written, 6, 59), "");
    CubeCells changed = written;
    changed[42] += 1;
    EXPECT_EQ(FindWrittenCubeFault(changed, 6, 59), "c42 = 27 does not repeat c22 = 26");
    EXPECT_EQ(FindCubeFault(changed, 6, 59), "") << "the stored cells alone are still a solution";
}

// Complement and the reflection (L, R, C) -> (L, 5 - C, 5 - R) turn a
// solution into a solution; the two reduction conditions rest on this.
TEST(CubeModel, ComplementAndReflectionOfASolutionAreSolutions) {
    const CubeCells full = FilledCube(kCube58);
    CubeCells complement, reflection;
    for (int l = 1; l <= 4; ++l)
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c) {
                complement[CellNumber(l, r, c)] = 65 - full[CellNumber(l, r, c)];
                reflection[CellNumber(l, 5 - c, 5 - r)] = full[CellNumber(l, r, c)];
            }
    EXPECT_EQ(FindCubeFault(complement, 6, 59), "");
    EXPECT_EQ(complement[4], 52);
    EXPECT_EQ(complement[1], 13);
    EXPECT_EQ(FilledCube(complement), complement) << "repeated cells must follow the rule";
    EXPECT_EQ(FindCubeFault(reflection, 6, 59), "");
    EXPECT_EQ(FilledCube(reflection), reflection) << "repeated cells must follow the rule";
    EXPECT_EQ(reflection[4], full[4]);
    EXPECT_EQ(reflection[14], full[9]);
    EXPECT_EQ(reflection[9], full[14]);
}

}  // namespace
}  // namespace zanthe
