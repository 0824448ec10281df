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

// The transformations in groups by the cell whose value lands in c04 of the
// image and by the complement: within a group every image has the same c04,
// so one look at c04 settles most of a group at once. Each member keeps the
// cells whose values land in c09 and c14 beside it, for the condition
// c14 < c09 of the enumeration.
struct ImageC04Group {
    int source;
    bool complement;
    std::vector<const CubeTransformation*> members;
    std::vector<std::array<std::uint8_t, 2>> c09c14;  // source[9] and source[14] of each member
};

const std::vector<ImageC04Group>& GroupsByImageC04() {
    static const std::vector<ImageC04Group> groups = [] {
        std::vector<ImageC04Group> out;
        for (const CubeTransformation& t : CubeTransformations()) {
            auto g = std::find_if(out.begin(), out.end(), [&](const ImageC04Group& x) {
                return x.source == t.source[4] && x.complement == t.complement;
            });
            if (g == out.end()) g = out.insert(out.end(), {t.source[4], t.complement, {}, {}});
            g->members.push_back(&t);
            g->c09c14.push_back({t.source[9], t.source[14]});
        }
        return out;
    }();
    return groups;
}

}  // namespace

namespace {

template <bool Complement>
bool LeadsGroup(const ImageC04Group& g, const CubeCells& cube) {
    const std::int32_t c04 = Complement ? kComplementSum - cube[g.source] : cube[g.source];
    // Only images that the enumeration would find compete (c04 < 33).
    // Every image pairs c01 with c04 as 65 - c04, so an image with a
    // smaller c04 than the cube's is larger at c01, and one with the
    // same c04 is first compared at c02.
    if (c04 >= 33 || c04 < cube[4]) return true;
    for (std::size_t i = 0; i < g.members.size(); ++i) {
        // c14 < c09 in the image; the complement turns it round.
        const std::int32_t c09 = cube[g.c09c14[i][0]], c14 = cube[g.c09c14[i][1]];
        if (Complement ? c14 <= c09 : c14 >= c09) continue;
        if (c04 > cube[4] || CompareImageFrom<Complement>(*g.members[i], cube, 2) < 0) return false;
    }
    return true;
}

}  // namespace

bool LeadsItsClass(const CubeCells& cube) {
    for (const ImageC04Group& g : GroupsByImageC04())
        if (!(g.complement ? LeadsGroup<true>(g, cube) : LeadsGroup<false>(g, cube))) return false;
    return true;
}

void CensusRow::Add(const CensusRow& other) {
    solutions += other.solutions;
    cubes += other.cubes;
    classes += other.classes;
    symmetricClasses += other.symmetricClasses;
    for (const auto& [size, count] : other.stabilisers) stabilisers[size] += count;
    leaderDigest += other.leaderDigest;
}

std::uint64_t LeaderHash(const CubeCells& canonical) {
    // splitmix64's mixing step over the 64 cells in turn.
    std::uint64_t h = 0;
    for (int k = 1; k <= kCellCount; ++k) {
        h += 0x9e3779b97f4a7c15u + static_cast<std::uint32_t>(canonical[k]);
        h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9u;
        h = (h ^ (h >> 27)) * 0x94d049bb133111ebu;
        h ^= h >> 31;
    }
    return h;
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

Census::Census(bool keepClasses) : keepClasses_(keepClasses) {}

int Census::Transformations() { return static_cast<int>(CubeTransformations().size()); }

void Census::Add(const CubeCells& solution) {
    const CubeCells cube = FilledCube(solution);
    const std::int32_t bound = NeededBound(cube);
    CensusRow& row = rows_[bound];
    ++row.solutions;
    if (!LeadsItsClass(cube)) return;
    const CubeClass c = ClassOf(cube, bound);
    ++row.classes;
    row.leaderDigest += LeaderHash(c.cells);
    row.cubes += static_cast<std::uint64_t>(Transformations() / c.stabiliser);
    if (c.stabiliser > 1) {
        ++row.symmetricClasses;
        ++row.stabilisers[c.stabiliser];
    }
    if (keepClasses_) classes_.push_back(c);
}

void Census::Add(const Census& other) {
    for (const auto& [bound, row] : other.rows_) rows_[bound].Add(row);
    classes_.insert(classes_.end(), other.classes_.begin(), other.classes_.end());
}

CensusRow Census::Total() const {
    CensusRow total;
    for (const auto& [bound, row] : rows_) total.Add(row);
    return total;
}

std::vector<CubeClass> Census::Classes() const {
    std::vector<CubeClass> sorted = classes_;
    std::sort(sorted.begin(), sorted.end(), [](const CubeClass& a, const CubeClass& b) {
        return a.bound != b.bound ? a.bound < b.bound : CellsLess(a.cells, b.cells);
    });
    return sorted;
}

}  // namespace zanthe
