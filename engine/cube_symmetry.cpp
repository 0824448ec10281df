#include "engine/cube_symmetry.h"

#include <algorithm>
#include <bit>
#include <map>
#include <numeric>
#include <stdexcept>

namespace zanthe {

namespace {

using CellMap = std::array<std::uint8_t, kCellCount + 1>;

// The search for every cell map that sends lines onto lines. It assigns the
// images of c01, c02, ... in turn and keeps a partial map only while
//  - two cells share a line exactly when their images do, and
//  - a third cell of a line goes onto the line through the images of the
//    first two,
// so every complete map sends each line's four cells onto the four cells of
// one line. The first rule is applied to all candidates of a cell at once,
// with a word of bits per cell naming the cells that share a line with it.
class PermutationSearch {
public:
    PermutationSearch() {
        for (auto& row : lineThrough_) row.fill(kNoLine);
        const auto lines = AllLines();
        for (int l = 0; l < static_cast<int>(lines.size()); ++l)
            for (int a : lines[l])
                for (int b : lines[l])
                    if (a != b) {
                        lineThrough_[a][b] = static_cast<std::int8_t>(l);
                        sharesALine_[a] |= Bit(b);
                    }
    }

    std::vector<CellMap> Run() {
        Assign(1, 0);
        return found_;
    }

private:
    static constexpr std::int8_t kNoLine = -1;

    static std::uint64_t Bit(int cell) { return std::uint64_t{1} << (cell - 1); }

    // The third-point rule for image x of cell k.
    bool OnTheLinesOfItsImages(int k, int x) const {
        int firstOnLine[76];
        for (int& j : firstOnLine) j = 0;
        for (int j = 1; j < k; ++j) {
            const int line = lineThrough_[j][k];
            if (line == kNoLine) continue;
            if (firstOnLine[line] == 0)
                firstOnLine[line] = j;
            else if (lineThrough_[image_[j]][x] != lineThrough_[image_[firstOnLine[line]]][image_[j]])
                return false;
        }
        return true;
    }

    void Assign(int k, std::uint64_t used) {
        if (k > kCellCount) {
            found_.push_back(image_);
            return;
        }
        std::uint64_t candidates = ~used;
        for (int j = 1; j < k; ++j) {
            const std::uint64_t near = sharesALine_[image_[j]];
            candidates &= lineThrough_[j][k] != kNoLine ? near : ~near;
        }
        for (; candidates != 0; candidates &= candidates - 1) {
            const int x = std::countr_zero(candidates) + 1;
            if (!OnTheLinesOfItsImages(k, x)) continue;
            image_[k] = static_cast<std::uint8_t>(x);
            Assign(k + 1, used | Bit(x));
        }
    }

    std::array<std::array<std::int8_t, kCellCount + 1>, kCellCount + 1> lineThrough_{};
    std::array<std::uint64_t, kCellCount + 1> sharesALine_{};
    CellMap image_{};
    std::vector<CellMap> found_;
};

// ---------------------------------------------------------------------------
// The space of solutions and the maps that keep it.

// The cube's equations, homogeneous: a solution minus the cube with 32.5 in
// every cell (itself a solution of every equation, and left alone by every
// map of cells) satisfies each of them, and only such differences do.
// Each equation is a list of (cell, coefficient).
using Equation = std::vector<std::pair<int, int>>;

std::vector<Equation> CubeEquations() {
    std::vector<Equation> equations;
    for (const Line& line : AllLines()) {  // the line sums 130 - 4 * 32.5 = 0
        Equation e;
        for (int k : line) e.push_back({k, 1});
        equations.push_back(e);
    }
    for (const CellPair& p : kComplementPairs) equations.push_back({{p[0], 1}, {p[1], 1}});  // 65 - 2 * 32.5
    for (const RepeatedCell& r : kRepeatedCells) equations.push_back({{r.cell, 1}, {r.source, -1}});
    return equations;
}

// Exact fractions for the elimination; the equations' numbers are small.
struct Fraction {
    std::int64_t n = 0, d = 1;

    static Fraction Of(std::int64_t n, std::int64_t d) {
        if (d < 0) n = -n, d = -d;
        const std::int64_t g = std::gcd(n, d);
        return g > 1 ? Fraction{n / g, d / g} : Fraction{n, d};
    }
    Fraction operator-(const Fraction& o) const { return Of(n * o.d - o.n * d, d * o.d); }
    Fraction operator*(const Fraction& o) const { return Of(n * o.n, d * o.d); }
    Fraction operator/(const Fraction& o) const { return Of(n * o.d, d * o.n); }
    bool IsZero() const { return n == 0; }
};

// Each cell's value in a solution, less 32.5, as a combination of the free
// cells' values, less 32.5: the equations solved by elimination, with the
// free cells taken last so that they are the ones left free. Throws when
// the equations leave anything else free or ask for fractions.
using Coordinates = std::array<int, kLevelCount>;

std::array<Coordinates, kCellCount + 1> CellCoordinates() {
    std::array<int, kCellCount> column{};  // the cells in elimination order, free cells last
    int n = 0;
    for (int k = 1; k <= kCellCount; ++k)
        if (std::find(kLoopCell.begin(), kLoopCell.end(), k) == kLoopCell.end()) column[n++] = k;
    for (int level = kOuterLevel; level >= 0; --level) column[n++] = kLoopCell[level];

    std::vector<std::array<Fraction, kCellCount>> rows;
    for (const Equation& e : CubeEquations()) {
        std::array<Fraction, kCellCount> row{};
        for (const auto& [cell, coefficient] : e) {
            const int c = static_cast<int>(std::find(column.begin(), column.end(), cell) - column.begin());
            row[c] = Fraction::Of(coefficient, 1);
        }
        rows.push_back(row);
    }
    std::array<int, kCellCount> pivotRow{};
    pivotRow.fill(-1);
    std::size_t rank = 0;
    for (int c = 0; c < kCellCount && rank < rows.size(); ++c) {
        std::size_t r = rank;
        while (r < rows.size() && rows[r][c].IsZero()) ++r;
        if (r == rows.size()) continue;
        std::swap(rows[r], rows[rank]);
        const Fraction pivot = rows[rank][c];
        for (Fraction& x : rows[rank]) x = x / pivot;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i == rank || rows[i][c].IsZero()) continue;
            const Fraction factor = rows[i][c];
            for (int j = 0; j < kCellCount; ++j) rows[i][j] = rows[i][j] - factor * rows[rank][j];
        }
        pivotRow[c] = static_cast<int>(rank++);
    }
    if (rank != kCellCount - kLevelCount)
        throw std::logic_error("the cube's equations leave other than 8 cells free");

    std::array<Coordinates, kCellCount + 1> coordinates{};
    for (int c = 0; c < kCellCount; ++c) {
        Coordinates& u = coordinates[column[c]];
        for (int f = 0; f < kLevelCount; ++f) {
            const int freeColumn = kCellCount - kLevelCount + f;
            if (c >= kCellCount - kLevelCount) {
                if (pivotRow[c] >= 0) throw std::logic_error("a free cell is bound by the equations");
                u[f] = c == freeColumn;
                continue;
            }
            const Fraction x = rows[pivotRow[c]][freeColumn];
            if (x.d != 1) throw std::logic_error("the free cells give a cell as a fraction");
            u[f] = static_cast<int>(-x.n);
        }
    }
    return coordinates;
}

// The search for every map of stored cells that keeps the space: a map is
// fixed by the cells onto whose values the eight free cells of the image go,
// since every other cell of the image follows from those by its
// coordinates. The free cells' sources are chosen one after another, and a
// partial choice lives on only while every cell whose coordinates it
// settles has coordinates of some stored cell, each a different one.
class SolutionSpaceSearch {
public:
    SolutionSpaceSearch() : u_(CellCoordinates()) {
        for (int k : kStoredCells) {
            if (!storedWith_.emplace(u_[k], k).second)
                throw std::logic_error("two stored cells share coordinates");
            int last = 0;
            for (int f = 0; f < kLevelCount; ++f)
                if (u_[k][f] != 0) last = f;
            settledBy_[last].push_back(k);
        }
        // Each repeated cell has the coordinates of the cell it repeats.
        for (const RepeatedCell& r : kRepeatedCells)
            if (u_[r.cell] != u_[r.source])
                throw std::logic_error("a repeated cell moves apart from its source");
    }

    std::vector<CubeTransformation> Run() {
        Choose(0);
        std::sort(found_.begin(), found_.end(), [](const CubeTransformation& a, const CubeTransformation& b) {
            return a.source < b.source;
        });
        return found_;
    }

private:
    // Free cell f of the image, counted in the order of the levels from 7.
    static int FreeCell(int f) { return kLoopCell[kOuterLevel - f]; }

    // The stored cell whose value lands in cell k of the image, or 0.
    int SourceOf(int k) const {
        Coordinates image{};
        for (int f = 0; f < kLevelCount; ++f)
            for (int i = 0; i < kLevelCount; ++i) image[i] += u_[k][f] * u_[map_.source[FreeCell(f)]][i];
        const auto it = storedWith_.find(image);
        return it == storedWith_.end() ? 0 : it->second;
    }

    void Choose(int f) {
        if (f == kLevelCount) {
            CubeTransformation t = map_;
            for (int k = 1; k <= kCellCount; ++k) t.source[k] = map_.source[DisplayedCell(k)];
            found_.push_back(t);
            return;
        }
        for (int source : kStoredCells) {
            if (used_[source]) continue;
            map_.source[FreeCell(f)] = static_cast<std::uint8_t>(source);
            used_[source] = true;
            std::vector<int> settled;
            bool fits = true;
            for (int k : settledBy_[f]) {
                if (k == FreeCell(f)) continue;
                const int s = SourceOf(k);
                if (s == 0 || used_[s]) {
                    fits = false;
                    break;
                }
                map_.source[k] = static_cast<std::uint8_t>(s);
                used_[s] = true;
                settled.push_back(s);
            }
            if (fits) Choose(f + 1);
            for (int s : settled) used_[s] = false;
            used_[source] = false;
        }
    }

    std::array<Coordinates, kCellCount + 1> u_;
    std::map<Coordinates, int> storedWith_;
    std::array<std::vector<int>, kLevelCount>
        settledBy_;  // the stored cells the first f + 1 free cells settle
    std::array<bool, kCellCount + 1> used_{};
    CubeTransformation map_;
    std::vector<CubeTransformation> found_;
};

// The proof of a map: each of the cube's equations holds for the image of
// every direction of the space (the solutions with one free cell at 33.5
// and the others at 32.5, less the centre), and the map sends the stored
// cells one to one onto stored cells.
bool KeepsTheSpace(const CubeTransformation& t, const std::array<Coordinates, kCellCount + 1>& u,
                   const std::vector<Equation>& equations) {
    std::array<bool, kCellCount + 1> hit{};
    for (int k : kStoredCells) {
        if (!IsStoredCell(t.source[k]) || hit[t.source[k]]) return false;
        hit[t.source[k]] = true;
    }
    for (int f = 0; f < kLevelCount; ++f)
        for (const Equation& e : equations) {
            int sum = 0;
            for (const auto& [cell, coefficient] : e) sum += coefficient * u[t.source[cell]][f];
            if (sum != 0) return false;
        }
    return true;
}

}  // namespace

const std::vector<CubeTransformation>& SolutionSpaceMaps() {
    static const std::vector<CubeTransformation> maps = [] {
        std::vector<CubeTransformation> found = SolutionSpaceSearch().Run();
        const auto u = CellCoordinates();
        const auto equations = CubeEquations();
        for (const CubeTransformation& t : found)
            if (!KeepsTheSpace(t, u, equations)) throw std::logic_error("a map fails the cube's equations");
        return found;
    }();
    return maps;
}

std::array<std::uint8_t, kCellCount + 1> StoredValueMap(const CubeTransformation& t) {
    static constexpr auto kPartner = [] {
        std::array<std::uint8_t, kCellCount + 1> partner{};
        for (const CellPair& p : kComplementPairs) {
            partner[p[0]] = static_cast<std::uint8_t>(p[1]);
            partner[p[1]] = static_cast<std::uint8_t>(p[0]);
        }
        return partner;
    }();
    std::array<std::uint8_t, kCellCount + 1> map{};
    for (int k = 1; k <= kCellCount; ++k) {
        const int stored = DisplayedCell(t.source[k]);
        map[k] = t.complement ? kPartner[stored] : static_cast<std::uint8_t>(stored);
    }
    return map;
}

CubeCells CubeTransformation::Image(const CubeCells& cube) const {
    CubeCells image;
    for (int k = 1; k <= kCellCount; ++k) image[k] = ImageCell(cube, k);
    return image;
}

const std::vector<CellMap>& LinePreservingPermutations() {
    // The search tries images in rising order from c01 on, so the identity
    // is the first map it completes.
    static const std::vector<CellMap> permutations = PermutationSearch().Run();
    return permutations;
}

const std::vector<CubeTransformation>& CubeTransformations() {
    static const std::vector<CubeTransformation> transformations = [] {
        std::vector<CubeTransformation> all;
        for (bool complement : {false, true})
            for (const CellMap& p : LinePreservingPermutations()) all.push_back({p, complement});
        return all;
    }();
    return transformations;
}

}  // namespace zanthe
