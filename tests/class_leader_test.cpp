#include "engine/class_leader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/census.h"
#include "engine/cube_check.h"
#include "engine/fast_search.h"
#include "recording_hooks.h"

namespace zanthe {
namespace {

// The conditions on a leader's outer cells, each as the enumeration asks
// it of a cube (all 64 cells) at its level.
struct Condition {
    const char* name;
    bool (*passes)(const CubeCells& c);
};

constexpr std::array<Condition, 5> kConditions{{
    {"c10", [](const CubeCells& c) { return LeaderC10Passes(c[4], c[11], c[10]); }},
    {"c14", [](const CubeCells& c) { return LeaderC14Passes(c[4], c[11], c[10], c[14]); }},
    {"c09", [](const CubeCells& c) { return LeaderC09Range(c[4], c[11], c[10], c[14]).Holds(c[9]); }},
    {"c23", [](const CubeCells& c) { return LeaderC23Range(c[4], c[11], c[10], c[14], c[9]).Holds(c[23]); }},
    {"c17",
     [](const CubeCells& c) { return LeaderC17Range(c[4], c[11], c[10], c[14], c[9], c[23]).Holds(c[17]); }},
}};


template <class Run>
std::vector<CubeCells> SolutionsOf(std::int32_t upperBound, Run run) {
    SearchState state;
    PrepareSearchState(state, upperBound, nullptr);
    testing::SolutionCollector hooks(state);
    EXPECT_TRUE(run(state, hooks));
    return hooks.solutions;
}

Census CensusOf(const std::vector<CubeCells>& solutions) {
    Census census;
    for (const CubeCells& s : solutions) census.Add(s);
    return census;
}

// Every leader of a complete run passes every condition, and each
// condition turns away some of the run's other solutions; the run for
// leaders, which skips what fails them, gives the census of the whole
// enumeration, leader digests included, on both variants.
class LeaderConditions : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(LeaderConditions, HoldForEveryLeaderAndKeepTheCensus) {
    const std::int32_t u = GetParam();
    const std::vector<CubeCells> all = SolutionsOf(u, RunFastSearch);
    std::array<std::uint64_t, kConditions.size()> turnedAway{};
    std::uint64_t leaders = 0;
    for (const CubeCells& s : all) {
        const CubeCells cube = FilledCube(s);
        const bool leads = LeadsItsClass(cube);
        leaders += leads;
        for (std::size_t i = 0; i < kConditions.size(); ++i) {
            const bool passes = kConditions[i].passes(cube);
            EXPECT_TRUE(passes || !leads) << "a leader fails the condition on " << kConditions[i].name;
            turnedAway[i] += !passes;
        }
    }
    ASSERT_GT(leaders, 0u);
    for (std::size_t i = 0; i < kConditions.size(); ++i)
        EXPECT_GT(turnedAway[i], 0u) << "the condition on " << kConditions[i].name << " turns nothing away";

    const Census whole = CensusOf(all);
    for (const FastVariant variant : {FastVariant::kWords, FastVariant::kLanes}) {
        if (!FastVariantRuns(variant)) continue;
        SCOPED_TRACE(variant == FastVariant::kWords ? "words" : "lanes");
        const Census leading = CensusOf(SolutionsOf(
            u, [variant](SearchState& s, SearchHooks& h) { return RunLeaderSearchWith(s, h, variant); }));
        EXPECT_EQ(leading.Rows(), whole.Rows());
    }
}

// The sanitized build takes the two smallest bounds.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::int32_t kBounds[] = {58, 59};
#else
constexpr std::int32_t kBounds[] = {58, 59, 60, 61};
#endif

INSTANTIATE_TEST_SUITE_P(UpperBounds, LeaderConditions, ::testing::ValuesIn(kBounds),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace
}  // namespace zanthe
