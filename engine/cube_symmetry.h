// The transformations of the cube: the permutations of the 64 cells that map
// every one of the 76 lines onto a line, each with and without the
// complement v -> 65 - v applied to every entry. Two cubes are essentially
// the same when one of them maps the other onto itself.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/cube_model.h"

namespace zanthe {

struct CubeTransformation {
    // Cell k of the image takes the value of cell source[k] of the cube
    // (index 0 unused, as in CubeCells).
    std::array<std::uint8_t, kCellCount + 1> source{};
    bool complement = false;  // the image holds 65 - v where the cube holds v

    // Cell k of the image of the full cube `cube`.
    std::int32_t ImageCell(const CubeCells& cube, int k) const {
        const std::int32_t v = cube[source[k]];
        return complement ? kComplementSum - v : v;
    }
    CubeCells Image(const CubeCells& cube) const;
};

// The cell permutations that map every line onto a line, found once by a
// search over maps of cells and kept for the program's lifetime; the
// identity comes first.
const std::vector<std::array<std::uint8_t, kCellCount + 1>>& LinePreservingPermutations();

// Every transformation: each permutation above without the complement, then
// each with it; the identity is the first.
const std::vector<CubeTransformation>& CubeTransformations();

// Every map of cells that keeps the space of solutions of the cube's own
// equations (the 76 line sums, the 26 complement pairs and the 12 repeated
// cells), found from those equations and proved by them, map by map. Each
// sends the 52 stored cells onto stored cells and complement pairs onto
// complement pairs, so the complement is one of them and none needs the
// flag; source[k] is always a stored cell. They hold the transformations of
// the lines as maps of values, and many more that do not send lines onto
// lines. Sorted by source, so the identity is the first.
const std::vector<CubeTransformation>& SolutionSpaceMaps();

// A transformation as a map of stored values: cell k of the image holds the
// value of stored cell result[k] of the cube, the complement folded into the
// choice of the pair's other cell (index 0 unused).
std::array<std::uint8_t, kCellCount + 1> StoredValueMap(const CubeTransformation& t);

}  // namespace zanthe
