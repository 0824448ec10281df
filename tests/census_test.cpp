#include "engine/census.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include "engine/cube_check.h"
#include "engine/cube_symmetry.h"
#include "engine/fast_search.h"

namespace zanthe {
namespace {

using CellMap = std::array<std::uint8_t, kCellCount + 1>;

CellMap Compose(const CellMap& first, const CellMap& then) {
    // Image cell k of (then after first) takes cell then[k] of the first
    // image, which is cell first[then[k]] of the cube.
    CellMap c{};
    for (int k = 1; k <= kCellCount; ++k) c[k] = first[then[k]];
    return c;
}

TEST(CubeTransformations, FormAGroupOfLinePreservingPermutations) {
    const auto& maps = LinePreservingPermutations();
    const std::set<CellMap> group(maps.begin(), maps.end());
    ASSERT_EQ(group.size(), maps.size()) << "a permutation found twice";
    // 48 rotations and reflections of the cube, times 4 ways to exchange
    // the inner and outer slices compatibly along the three axes.
    EXPECT_EQ(maps.size(), 192u);

    CellMap identity{};
    for (int k = 1; k <= kCellCount; ++k) identity[k] = static_cast<std::uint8_t>(k);
    EXPECT_EQ(maps.front(), identity);

    std::set<std::set<int>> lines;
    for (const Line& line : AllLines()) lines.insert({line.begin(), line.end()});
    for (const CellMap& p : maps) {
        for (const Line& line : AllLines()) {
            std::set<int> image;
            for (int k : line) image.insert(p[k]);
            EXPECT_TRUE(lines.contains(image));
        }
        bool hasInverse = false;
        for (const CellMap& q : maps) {
            EXPECT_TRUE(group.contains(Compose(p, q)));
            hasInverse |= Compose(p, q) == identity;
        }
        EXPECT_TRUE(hasInverse);
    }

    const auto& all = CubeTransformations();
    ASSERT_EQ(all.size(), 2 * maps.size());
    EXPECT_FALSE(all.front().complement);
    EXPECT_EQ(all.front().source, identity);
    EXPECT_EQ(Census::Transformations(), static_cast<int>(all.size()));
}

// Every solution of the complete run with U = 58, the smallest bound with
// cubes, found once for the whole suite.
class CompleteRun58 : public ::testing::Test {
protected:
    struct Collect : SearchHooks {
        explicit Collect(const SearchState& s) : state(s) {}
        bool ReduceUpperBound() override { return false; }
        bool ReportSolution() override {
            solutions.push_back(state.cells);
            return true;
        }
        const SearchState& state;
        std::vector<CubeCells> solutions;
    };

    static void SetUpTestSuite() {
        SearchState state;
        PrepareSearchState(state, 58, nullptr);
        Collect hooks(state);
        ASSERT_TRUE(RunFastSearch(state, hooks));
        solutions_ = new std::vector<CubeCells>(std::move(hooks.solutions));
    }
    static void TearDownTestSuite() { delete solutions_; }

    static const std::vector<CubeCells>& Solutions() { return *solutions_; }

private:
    static inline std::vector<CubeCells>* solutions_ = nullptr;
};

struct CubeHash {
    std::size_t operator()(const CubeCells& c) const {
        std::size_t h = 0;
        for (int k = 1; k <= kCellCount; ++k) h = h * 1000003 + static_cast<std::size_t>(c[k]);
        return h;
    }
};

// The stored cells of a full cube, when its repeated cells repeat their
// sources as in every solution.
std::optional<CubeCells> StoredCells(const CubeCells& full) {
    if (FilledCube(full) != full) return std::nullopt;
    CubeCells stored = full;
    for (const RepeatedCell& r : kRepeatedCells) stored[r.cell] = 0;
    return stored;
}

TEST_F(CompleteRun58, EveryTransformationMapsSolutionsOntoSolutionsOfTheSameBound) {
    ASSERT_EQ(Solutions().size(), 27'648u);
    // Every 61st solution against every transformation.
    for (std::size_t i = 0; i < Solutions().size(); i += 61) {
        const CubeCells cube = FilledCube(Solutions()[i]);
        for (const CubeTransformation& t : CubeTransformations()) {
            const auto stored = StoredCells(t.Image(cube));
            ASSERT_TRUE(stored) << "solution " << i
                                << ": the corners or centre cells of its image do not repeat";
            EXPECT_EQ(FindCubeFault(*stored, 6, 59), "") << "solution " << i;
            EXPECT_EQ(UpperBoundOf(*stored), UpperBoundOf(Solutions()[i]));
        }
    }
}

// The classes found by their leaders cover the run exactly: the images of
// each leader that the enumeration would find are solutions of the run, no
// two leaders share a class, and together they account for every solution.
TEST_F(CompleteRun58, LeadersCountEveryClassOnceAndTheirOrbitsHoldEverySolution) {
    std::unordered_set<CubeCells, CubeHash> found;
    for (const CubeCells& s : Solutions()) found.insert(FilledCube(s));
    ASSERT_EQ(found.size(), Solutions().size());

    std::set<std::array<std::int32_t, kCellCount + 1>> canonical;
    std::uint64_t metByTheEnumeration = 0, cubes = 0, classes = 0;
    for (const CubeCells& s : Solutions()) {
        const CubeCells cube = FilledCube(s);
        if (!LeadsItsClass(cube)) continue;
        ++classes;
        const CubeClass c = ClassOf(cube, UpperBoundOf(s));
        EXPECT_TRUE(canonical.insert(c.cells.value).second) << "two leaders of one class";
        std::unordered_set<CubeCells, CubeHash> orbit;
        for (const CubeTransformation& t : CubeTransformations()) orbit.insert(t.Image(cube));
        EXPECT_EQ(orbit.size() * static_cast<std::size_t>(c.stabiliser), CubeTransformations().size());
        cubes += orbit.size();
        for (const CubeCells& image : orbit) {
            EXPECT_LE(c.cells.value, image.value);
            if (!EnumerationMeets(image)) continue;
            ++metByTheEnumeration;
            EXPECT_TRUE(found.contains(image)) << "an image the enumeration would meet is missing";
        }
    }
    EXPECT_EQ(metByTheEnumeration, Solutions().size());

    Census census;
    for (const CubeCells& s : Solutions()) census.Add(s);
    const CensusRow total = census.Total();
    EXPECT_EQ(total.solutions, Solutions().size());
    EXPECT_EQ(total.classes, classes);
    EXPECT_EQ(total.cubes, cubes);
    ASSERT_EQ(census.Rows().size(), 1u);
    EXPECT_EQ(census.Rows().begin()->first, 58);
}

// Parts of the run counted apart, in any order, add up to the whole.
TEST_F(CompleteRun58, PartsAddUpToTheWholeWhateverTheSplit) {
    Census whole(true);
    for (const CubeCells& s : Solutions()) whole.Add(s);
    for (std::size_t parts : {2u, 7u}) {
        std::vector<Census> part(parts, Census(true));
        for (std::size_t i = 0; i < Solutions().size(); ++i)
            part[i * parts / Solutions().size()].Add(Solutions()[i]);
        Census sum(true);
        for (std::size_t p = parts; p-- > 0;) sum.Add(part[p]);
        const CensusRow a = whole.Total(), b = sum.Total();
        EXPECT_EQ(a.solutions, b.solutions);
        EXPECT_EQ(a.cubes, b.cubes);
        EXPECT_EQ(a.classes, b.classes);
        EXPECT_EQ(a.symmetricClasses, b.symmetricClasses);
        EXPECT_EQ(a.stabilisers, b.stabilisers);
        const auto x = whole.Classes(), y = sum.Classes();
        ASSERT_EQ(x.size(), y.size());
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_EQ(x[i].cells, y[i].cells);
    }
}

}  // namespace
}  // namespace zanthe
