#include "engine/census.h"

#include <algorithm>

#include "engine/cube_check.h"
#include "engine/cube_symmetry.h"

namespace zanthe {

namespace {

// The sign of image - cube, compared cell by cell from c01; it stops at the
// first cell that differs.
int CompareImage(const CubeTransformation& t, const CubeCells& cube) {
    for (int k = 1; k <= kCellCount; ++k) {
        const std::int32_t v = t.ImageCell(cube, k);
        if (v != cube[k]) return v < cube[k] ? -1 : 1;
    }
    return 0;
}

bool CellsLess(const CubeCells& a, const CubeCells& b) {
    return std::lexicographical_compare(a.value.begin() + 1, a.value.end(), b.value.begin() + 1,
                                        b.value.end());
}

// The transformations in groups by the cell whose value lands in c04 of the
// image and by the complement: within a group every image has the same c04,
// so one look at c04 settles most of a group at once.
struct ImageC04Group {
    int source;
    bool complement;
    std::vector<const CubeTransformation*> members;
};

const std::vector<ImageC04Group>& GroupsByImageC04() {
    static const std::vector<ImageC04Group> groups = [] {
        std::vector<ImageC04Group> out;
        for (const CubeTransformation& t : CubeTransformations()) {
            auto g = std::find_if(out.begin(), out.end(), [&](const ImageC04Group& x) {
                return x.source == t.source[4] && x.complement == t.complement;
            });
            if (g == out.end()) g = out.insert(out.end(), {t.source[4], t.complement, {}});
            g->members.push_back(&t);
        }
        return out;
    }();
    return groups;
}

}  // namespace

bool LeadsItsClass(const CubeCells& cube) {
    for (const ImageC04Group& g : GroupsByImageC04()) {
        const std::int32_t c04 = g.complement ? kComplementSum - cube[g.source] : cube[g.source];
        // Only images that the enumeration would find compete (c04 < 33).
        // Every image pairs c01 with c04 as 65 - c04, so an image with a
        // smaller c04 than the cube's is larger at c01.
        if (c04 >= 33 || c04 < cube[4]) continue;
        for (const CubeTransformation* t : g.members) {
            if (t->ImageCell(cube, 14) >= t->ImageCell(cube, 9)) continue;  // c14 < c09 fails
            if (c04 > cube[4] || CompareImage(*t, cube) < 0) return false;
        }
    }
    return true;
}

void CensusRow::Add(const CensusRow& other) {
    solutions += other.solutions;
    cubes += other.cubes;
    classes += other.classes;
    symmetricClasses += other.symmetricClasses;
    for (const auto& [size, count] : other.stabilisers) stabilisers[size] += count;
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
    const std::int32_t bound = UpperBoundOf(solution);
    CensusRow& row = rows_[bound];
    ++row.solutions;
    const CubeCells cube = FilledCube(solution);
    if (!LeadsItsClass(cube)) return;
    const CubeClass c = ClassOf(cube, bound);
    ++row.classes;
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
