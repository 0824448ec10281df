#include "engine/census.h"

#include <algorithm>

#include "engine/cube_symmetry.h"

namespace zanthe {

namespace {

// The sign of image - cube, compared cell by cell from `first`; it stops at
// the first cell that differs. The complement is a parameter, so that the
// loop does not test it at every cell.
template <bool Complement>
int CompareImageFrom(const CubeTransformation& t, const CubeCells& cube, int first) {
    for (int k = first; k <= kCellCount; ++k) {
        const std::int32_t v = Complement ? kComplementSum - cube[t.source[k]] : cube[t.source[k]];
        if (v != cube[k]) return v < cube[k] ? -1 : 1;
    }
    return 0;
}

int CompareImage(const CubeTransformation& t, const CubeCells& cube) {
    return t.complement ? CompareImageFrom<true>(t, cube, 1) : CompareImageFrom<false>(t, cube, 1);
}

// The bound a full cube needs, over all 64 cells in a row (the repeated
// cells repeat stored ones), which the compiler turns into vector code.
std::int32_t NeededBound(const CubeCells& cube) {
    std::int32_t low = cube[1], high = cube[1];
    for (int k = 2; k <= kCellCount; ++k) {
        low = std::min(low, cube[k]);
        high = std::max(high, cube[k]);
    }
    return std::max(high, kComplementSum - low);
}

bool CellsLess(const CubeCells& a, const CubeCells& b) {
    return std::lexicographical_compare(a.value.begin() + 1, a.value.end(), b.value.begin() + 1,
                                        b.value.end());
}

// One look at a cube that shows it leads no class: the image of one of the
// maps that fix c01, c04, c22 and c23 comes before both the cube and its
// reflection, since it holds the value of cell `image` where the cube holds
// that of `cube`, the first of c10, c11, c14, c09, c17, c44 where they
// differ, and that of `image2` where the reflection holds that of
// `reflection`, the first where those two differ.
struct LeaderTest {
    std::uint8_t image, cube, image2, reflection;
    friend bool operator==(const LeaderTest&, const LeaderTest&) = default;
};

constexpr std::array<int, 6> kLeaderKey{10, 11, 14, 9, 17, 44};

// The reflection that exchanges c14 and c09: layer, row, column to layer,
// 5 - column, 5 - row.
CubeTransformation Reflection() {
    CubeTransformation r;
    for (int layer = 1; layer <= 4; ++layer)
        for (int row = 1; row <= 4; ++row)
            for (int column = 1; column <= 4; ++column)
                r.source[CellNumber(layer, row, column)] =
                    static_cast<std::uint8_t>(DisplayedCell(CellNumber(layer, 5 - column, 5 - row)));
    return r;
}

bool FixesTheRepeatedValues(const CubeTransformation& t) {
    return t.source[1] == 1 && t.source[4] == 4 && t.source[22] == 22 && t.source[23] == 23;
}

const std::vector<LeaderTest>& LeaderTests() {
    static const std::vector<LeaderTest> tests = [] {
        const CubeTransformation r = Reflection();
        std::vector<LeaderTest> out;
        for (const CubeTransformation& g : SolutionSpaceMaps()) {
            if (!FixesTheRepeatedValues(g)) continue;
            const auto differs = [&](auto&& other) {
                return std::find_if(kLeaderKey.begin(), kLeaderKey.end(),
                                    [&](int k) { return g.source[k] != other(k); });
            };
            const auto fromCube = differs([](int k) { return k; });
            const auto fromReflection = differs([&](int k) { return r.source[k]; });
            // The identity and the reflection itself never come first.
            if (fromCube == kLeaderKey.end() || fromReflection == kLeaderKey.end()) continue;
            const LeaderTest t{g.source[*fromCube], static_cast<std::uint8_t>(*fromCube),
                               g.source[*fromReflection], r.source[*fromReflection]};
            if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
        }
        return out;
    }();
    return tests;
}

// One map from each set of maps whose images of a cube lie in one line
// class: the maps g and g then h, for every transformation h of the lines,
// give images in the same line class, and only those do.
const std::vector<const CubeTransformation*>& LineClassRepresentatives() {
    static const std::vector<const CubeTransformation*> representatives = [] {
        using ValueMap = std::array<std::uint8_t, kCellCount + 1>;
        std::vector<ValueMap> lines;
        for (const CubeTransformation& h : CubeTransformations()) lines.push_back(StoredValueMap(h));
        std::vector<ValueMap> seen;
        std::vector<const CubeTransformation*> out;
        for (const CubeTransformation& g : SolutionSpaceMaps()) {
            ValueMap first{};
            first.fill(0xFF);
            for (const ValueMap& h : lines) {
                ValueMap gh{};
                for (int k : kStoredCells) gh[k] = g.source[h[k]];
                first = std::min(first, gh);
            }
            if (std::find(seen.begin(), seen.end(), first) != seen.end()) continue;
            seen.push_back(first);
            out.push_back(&g);
        }
        return out;
    }();
    return representatives;
}

}  // namespace

bool LeadsItsClass(const CubeCells& cube) {
    if (!EnumerationMeets(cube) || !(cube[4] < cube[23] && cube[23] < 33)) return false;
    for (const LeaderTest& t : LeaderTests())
        if (cube[t.image] < cube[t.cube] && cube[t.image2] < cube[t.reflection]) return false;
    return true;
}

void CensusRow::Add(const CensusRow& other) {
    solutions += other.solutions;
    cubes += other.cubes;
    classes += other.classes;
    symmetricClasses += other.symmetricClasses;
    for (const auto& [size, count] : other.stabilisers) stabilisers[size] += count;
    allClasses += other.allClasses;
    allSymmetricClasses += other.allSymmetricClasses;
    leaderDigest += other.leaderDigest;
}

namespace {

// splitmix64's mixing step, of each cell in turn.
constexpr std::uint64_t MixedIn(std::uint64_t h, std::int32_t cell) {
    h += 0x9e3779b97f4a7c15u + static_cast<std::uint32_t>(cell);
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9u;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebu;
    return h ^ (h >> 31);
}

}  // namespace

std::uint64_t LeaderHash(const CubeCells& leader) {
    std::uint64_t h = 0;
    for (int k = 1; k <= kCellCount; ++k) h = MixedIn(h, leader[k]);
    return h;
}

void LeaderHashes(const CubeCells* leaders, int n, std::uint64_t* hashes) {
    // Cell by cell across the leaders, so that their chains are independent
    // from one step to the next.
    std::array<std::uint64_t, 8> h{};
    n = std::clamp(n, 0, static_cast<int>(h.size()));
    for (int k = 1; k <= kCellCount; ++k)
        for (int i = 0; i < static_cast<int>(h.size()); ++i) h[i] = MixedIn(h[i], i < n ? leaders[i][k] : 0);
    std::copy_n(h.begin(), n, hashes);
}

CubeClass ClassOf(const CubeCells& cube, std::int32_t bound) {
    const auto& all = CubeTransformations();
    const CubeTransformation* smallest = &all.front();
    int stabiliser = 0;
    for (const CubeTransformation& t : all) {
        if (CompareImage(t, cube) == 0) ++stabiliser;
        // Image against the smallest image so far, up to the first cell
        // that differs.
        for (int k = 1; k <= kCellCount; ++k) {
            const std::int32_t a = t.ImageCell(cube, k), b = smallest->ImageCell(cube, k);
            if (a == b) continue;
            if (a < b) smallest = &t;
            break;
        }
    }
    return {bound, stabiliser, smallest->Image(cube)};
}

CubeClass ClassUnderAllMaps(const CubeCells& cube, std::int32_t bound) {
    const auto& all = SolutionSpaceMaps();
    const CubeTransformation* smallest = &all.front();
    for (const CubeTransformation& t : all)
        for (int k = 1; k <= kCellCount; ++k) {
            const std::int32_t a = t.ImageCell(cube, k), b = smallest->ImageCell(cube, k);
            if (a == b) continue;
            if (a < b) smallest = &t;
            break;
        }
    return {bound, 1, smallest->Image(cube)};
}

Census::Census(bool keepClasses, bool keepLineClasses)
    : keepClasses_(keepClasses), keepLineClasses_(keepLineClasses) {}

int Census::Transformations() { return static_cast<int>(CubeTransformations().size()); }

int Census::AllTransformations() { return static_cast<int>(SolutionSpaceMaps().size()); }

void Census::Add(const CubeCells& solution) {
    const CubeCells cube = FilledCube(solution);
    if (!LeadsItsClass(cube)) return;
    const std::int32_t bound = NeededBound(cube);
    // No map but the identity fixes a cube of 52 distinct stored values, so
    // the class holds a cube for every map; the complement and the
    // reflection pair them in fours of which the enumeration meets one; and
    // each line class in it holds a cube for every transformation of the
    // lines.
    const auto maps = static_cast<std::uint64_t>(AllTransformations());
    CensusRow& row = rows_[bound];
    ++row.allClasses;
    row.cubes += maps;
    row.solutions += maps / 4;
    row.classes += maps / static_cast<std::uint64_t>(Transformations());
    pendingLeaders_[static_cast<std::size_t>(pendingCount_)] = cube;
    pendingBounds_[static_cast<std::size_t>(pendingCount_)] = bound;
    if (++pendingCount_ == kLeadersHashedTogether) HashPendingLeaders();
    if (keepClasses_) classes_.push_back(ClassUnderAllMaps(cube, bound));
    if (keepLineClasses_)
        for (const CubeTransformation* g : LineClassRepresentatives())
            lineClasses_.push_back(ClassOf(g->Image(cube), bound));
}

void Census::HashPendingLeaders() const {
    if (pendingCount_ == 0) return;
    std::array<std::uint64_t, kLeadersHashedTogether> hashes;
    LeaderHashes(pendingLeaders_.data(), pendingCount_, hashes.data());
    for (std::size_t i = 0; i < static_cast<std::size_t>(pendingCount_); ++i)
        rows_[pendingBounds_[i]].leaderDigest += hashes[i];
    pendingCount_ = 0;
}

void Census::Add(const Census& other) {
    for (const auto& [bound, row] : other.Rows()) rows_[bound].Add(row);
    classes_.insert(classes_.end(), other.classes_.begin(), other.classes_.end());
    lineClasses_.insert(lineClasses_.end(), other.lineClasses_.begin(), other.lineClasses_.end());
}

CensusRow Census::Total() const {
    CensusRow total;
    for (const auto& [bound, row] : Rows()) total.Add(row);
    return total;
}

namespace {

std::vector<CubeClass> SortedByBoundAndCells(std::vector<CubeClass> classes) {
    std::sort(classes.begin(), classes.end(), [](const CubeClass& a, const CubeClass& b) {
        return a.bound != b.bound ? a.bound < b.bound : CellsLess(a.cells, b.cells);
    });
    return classes;
}

}  // namespace

std::vector<CubeClass> Census::Classes() const { return SortedByBoundAndCells(classes_); }

std::vector<CubeClass> Census::LineClasses() const { return SortedByBoundAndCells(lineClasses_); }

}  // namespace zanthe
