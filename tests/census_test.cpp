#include "engine/census.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <unordered_set>

#include "engine/cube_check.h"
#include "engine/cube_symmetry.h"
#include "engine/fast_search.h"
#include "recording_hooks.h"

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

// The maps of the space of solutions form a group of 3,072, eight times the
// transformations of the lines, which it holds.
TEST(SolutionSpaceMaps, FormAGroupThatHoldsTheLineTransformations) {
    const auto& maps = SolutionSpaceMaps();
    ASSERT_EQ(maps.size(), 3072u);
    std::set<CellMap> group;
    for (const CubeTransformation& t : maps) {
        EXPECT_FALSE(t.complement);
        for (int k = 1; k <= kCellCount; ++k) EXPECT_TRUE(IsStoredCell(t.source[k]));
        EXPECT_EQ(StoredValueMap(t), t.source);
        group.insert(t.source);
    }
    ASSERT_EQ(group.size(), maps.size()) << "two maps act alike on the stored values";
    CellMap identity{};
    for (int k = 1; k <= kCellCount; ++k) identity[k] = static_cast<std::uint8_t>(DisplayedCell(k));
    EXPECT_EQ(maps.front().source, identity);

    // Closed under composition and inverses; a sample of left factors
    // against every right factor keeps it quick.
    for (std::size_t i = 0; i < maps.size(); i += 97) {
        bool hasInverse = false;
        for (const CubeTransformation& q : maps) {
            const CellMap pq = Compose(maps[i].source, q.source);
            EXPECT_TRUE(group.contains(pq));
            hasInverse |= pq == identity;
        }
        EXPECT_TRUE(hasInverse);
    }
    for (const CubeTransformation& h : CubeTransformations())
        EXPECT_TRUE(group.contains(StoredValueMap(h))) << "a transformation of the lines is missing";
    EXPECT_EQ(Census::AllTransformations(), 3072);
}


std::vector<CubeCells> SolutionsOf(std::int32_t upperBound, bool (*run)(SearchState&, SearchHooks&)) {
    SearchState state;
    PrepareSearchState(state, upperBound, nullptr);
    testing::SolutionCollector hooks(state);
    EXPECT_TRUE(run(state, hooks));
    return hooks.solutions;
}

// Every solution of the complete run with U = 58, the smallest bound with
// cubes, found once for the whole suite.
class CompleteRun58 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        solutions_ = new std::vector<CubeCells>(SolutionsOf(58, RunFastSearch));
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

TEST_F(CompleteRun58, EveryMapTakesSolutionsOntoCubesOfTheSameBound) {
    ASSERT_EQ(Solutions().size(), 27'648u);
    std::vector<CubeTransformation> maps = CubeTransformations();
    maps.insert(maps.end(), SolutionSpaceMaps().begin(), SolutionSpaceMaps().end());
    // Every 61st solution against every transformation and every map.
    for (std::size_t i = 0; i < Solutions().size(); i += 61) {
        const CubeCells cube = FilledCube(Solutions()[i]);
        for (const CubeTransformation& t : maps) {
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
    std::uint64_t metByTheEnumeration = 0, cubes = 0, classes = 0, digest = 0;
    for (const CubeCells& s : Solutions()) {
        const CubeCells cube = FilledCube(s);
        if (!LeadsItsClass(cube)) continue;
        ++classes;
        digest += LeaderHash(cube);
        const CubeClass c = ClassUnderAllMaps(cube, UpperBoundOf(s));
        EXPECT_TRUE(canonical.insert(c.cells.value).second) << "two leaders of one class";
        std::unordered_set<CubeCells, CubeHash> orbit;
        for (const CubeTransformation& t : SolutionSpaceMaps()) orbit.insert(t.Image(cube));
        EXPECT_EQ(orbit.size(), SolutionSpaceMaps().size()) << "a map other than the identity fixes a cube";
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
    EXPECT_EQ(total.allClasses, classes);
    EXPECT_EQ(total.cubes, cubes);
    ASSERT_EQ(census.Rows().size(), 1u);
    EXPECT_EQ(census.Rows().begin()->first, 58);
    // The digest of the published census files, whichever way the leaders'
    // hashes are worked out.
    EXPECT_EQ(total.leaderDigest, digest);
    EXPECT_EQ(digest, 0x6722'12e6'101d'626eu);
}

// Hashes worked out together are each leader's own.
TEST_F(CompleteRun58, LeadersHashedTogetherAsEachAlone) {
    std::vector<CubeCells> cubes;
    for (std::size_t i = 0; i < 8; ++i) cubes.push_back(FilledCube(Solutions()[i * 97]));
    for (int n : {1, 3, 8}) {
        std::uint64_t hashes[8] = {};
        LeaderHashes(cubes.data(), n, hashes);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(hashes[i], i < n ? LeaderHash(cubes[i]) : 0) << n << " " << i;
    }
}

// Parts of the run counted apart, in any order, add up to the whole.
TEST_F(CompleteRun58, PartsAddUpToTheWholeWhateverTheSplit) {
    Census whole(true, true);
    for (const CubeCells& s : Solutions()) whole.Add(s);
    for (std::size_t parts : {2u, 7u}) {
        std::vector<Census> part(parts, Census(true, true));
        for (std::size_t i = 0; i < Solutions().size(); ++i)
            part[i * parts / Solutions().size()].Add(Solutions()[i]);
        Census sum(true, true);
        for (std::size_t p = parts; p-- > 0;) sum.Add(part[p]);
        const CensusRow a = whole.Total(), b = sum.Total();
        EXPECT_EQ(a.solutions, b.solutions);
        EXPECT_EQ(a.cubes, b.cubes);
        EXPECT_EQ(a.classes, b.classes);
        EXPECT_EQ(a.symmetricClasses, b.symmetricClasses);
        EXPECT_EQ(a.stabilisers, b.stabilisers);
        EXPECT_EQ(a.allClasses, b.allClasses);
        EXPECT_EQ(a.leaderDigest, b.leaderDigest);
        for (const auto& [x, y] :
             {std::pair{whole.Classes(), sum.Classes()}, {whole.LineClasses(), sum.LineClasses()}}) {
            ASSERT_EQ(x.size(), y.size());
            for (std::size_t i = 0; i < x.size(); ++i) EXPECT_EQ(x[i].cells, y[i].cells);
        }
    }
}

// The census of the run that looks only for leaders against the census of
// the whole enumeration worked out the plain way: every solution's line
// class by its canonical cube, the cubes as the sum of the line classes'
// orbits, and the classes as the line classes put together by the canonical
// cube under every map. The leaders come in the same order from both runs,
// on both variants of the fast enumeration.
class LeaderSearch : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(LeaderSearch, GivesTheCensusOfTheWholeEnumeration) {
    const std::int32_t u = GetParam();
    const std::vector<CubeCells> all = SolutionsOf(u, RunFastSearch);
    struct Expected {
        std::uint64_t solutions = 0, cubes = 0;
        std::set<std::array<std::int32_t, kCellCount + 1>> lineClasses, classes;
    };
    std::map<std::int32_t, Expected> expected;
    std::vector<CubeCells> leadersOfAll;
    for (const CubeCells& s : all) {
        const CubeCells cube = FilledCube(s);
        const std::int32_t bound = UpperBoundOf(s);
        Expected& e = expected[bound];
        ++e.solutions;
        const CubeClass line = ClassOf(cube, bound);
        // The cubes of a line class lie in one class.
        if (e.lineClasses.insert(line.cells.value).second) {
            e.cubes += static_cast<std::uint64_t>(Census::Transformations() / line.stabiliser);
            e.classes.insert(ClassUnderAllMaps(cube, bound).cells.value);
        }
        if (LeadsItsClass(cube)) leadersOfAll.push_back(s);
    }

    for (const FastVariant variant : {FastVariant::kWords, FastVariant::kLanes}) {
        if (!FastVariantRuns(variant)) continue;
        SCOPED_TRACE(variant == FastVariant::kWords ? "words" : "lanes");
        SearchState state;
        PrepareSearchState(state, u, nullptr);
        testing::SolutionCollector hooks(state);
        EXPECT_TRUE(RunLeaderSearchWith(state, hooks, variant));
        const std::vector<CubeCells>& met = hooks.solutions;
        EXPECT_LT(met.size() * 20, all.size()) << "the run for leaders skips too little";

        std::vector<CubeCells> leadersMet;
        Census census;
        for (const CubeCells& s : met) {
            census.Add(s);
            if (LeadsItsClass(FilledCube(s))) leadersMet.push_back(s);
        }
        EXPECT_TRUE(leadersMet == leadersOfAll);

        ASSERT_EQ(census.Rows().size(), expected.size());
        for (const auto& [bound, row] : census.Rows()) {
            const Expected& e = expected[bound];
            EXPECT_EQ(row.solutions, e.solutions) << bound;
            EXPECT_EQ(row.cubes, e.cubes) << bound;
            EXPECT_EQ(row.classes, e.lineClasses.size()) << bound;
            EXPECT_EQ(row.allClasses, e.classes.size()) << bound;
            EXPECT_EQ(row.symmetricClasses + row.allSymmetricClasses, 0u);
        }
    }
}

// The sanitized build, there for memory and undefined-behaviour faults
// rather than for counts, takes the two smallest bounds: a census of one row
// and one of two.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::int32_t kLeaderSearchBounds[] = {58, 59};
#else
constexpr std::int32_t kLeaderSearchBounds[] = {58, 59, 60};
#endif

INSTANTIATE_TEST_SUITE_P(UpperBounds, LeaderSearch, ::testing::ValuesIn(kLeaderSearchBounds),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace
}  // namespace zanthe
