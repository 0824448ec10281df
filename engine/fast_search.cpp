// The fast enumeration's entry points: whether the processor and the bound
// fit it, and the narrowest width of value sets that holds the run's pool.
#include "engine/fast_search.h"

#include <tuple>
#include <type_traits>

#include "engine/fast_enumerator.h"
#include "engine/processor.h"

namespace zanthe {

namespace detail {
ZANTHE_ENUMERATIONS(extern, NarrowSets, ZANTHE_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, WideSets, ZANTHE_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, WordArraySets<3>, ZANTHE_NO_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, WordArraySets<4>, ZANTHE_NO_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, WordArraySets<8>, ZANTHE_NO_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, WordArraySets<16>, ZANTHE_NO_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, WordArraySets<32>, ZANTHE_NO_PROFILED_ENUMERATIONS)
}  // namespace detail

using namespace detail;

namespace {

// Whether every value the pool can index fits the sets; the pool's ends lie
// just outside the values the sets hold.
template <class Sets>
bool SetsHold(const SearchState& state) {
    return state.valuePool.First() >= Sets::kBase - 1 && state.valuePool.Last() <= Sets::kBase + Sets::kBits;
}

// The widths of the sets, narrowest first: one word up to U = 64, two up to
// 96, three up to 128 and four up to 160; wider, twice the width at each
// step up to 32 words (U = 1,056), so that a set is at most twice as wide as
// its bound needs. Only one and two words run level 0 in lanes and have a
// profiled enumeration.
using SetWidths = std::tuple<NarrowSets, WideSets, WordArraySets<3>, WordArraySets<4>, WordArraySets<8>,
                             WordArraySets<16>, WordArraySets<32>>;
using WidestSets = std::tuple_element_t<std::tuple_size_v<SetWidths> - 1, SetWidths>;

template <class Sets>
constexpr bool kProfiled = std::is_same_v<Sets, NarrowSets> || std::is_same_v<Sets, WideSets>;

// run.template operator()<Sets>() with the narrowest sets that hold the
// state's pool; the state must fit the widest.
template <class Run>
bool WithNarrowestSets(const SearchState& state, Run&& run) {
    return [&]<class... Sets>(std::tuple<Sets...>*) {
        bool exhausted = false;
        const bool ran = ((SetsHold<Sets>(state) && (exhausted = run.template operator()<Sets>(), true)) || ...);
        (void)ran;
        return exhausted;
    }(static_cast<SetWidths*>(nullptr));
}

}  // namespace

bool FastSearchFits(const SearchState& state) {
    return Processor().bitInstructions && SetsHold<WidestSets>(state);
}

bool FastVariantRuns(FastVariant variant) {
    return variant == FastVariant::kWords || (Processor().bitInstructions && Processor().laneInstructions);
}

bool RunFastSearch(SearchState& state, SearchHooks& hooks) {
    return RunFastSearchWith(
        state, hooks, FastVariantRuns(FastVariant::kLanes) ? FastVariant::kLanes : FastVariant::kWords);
}

namespace {

template <bool LeadersOnly>
bool RunFastEnumerator(SearchState& state, SearchHooks& hooks, FastVariant variant) {
    if (!FastSearchFits(state)) return RunSearch(state, hooks);
    const bool lanes = variant == FastVariant::kLanes && FastVariantRuns(FastVariant::kLanes);
    return WithNarrowestSets(state, [&]<class Sets>() {
        return RunEnumeration<Sets, false, LeadersOnly>(state, hooks, lanes, nullptr);
    });
}

template <bool LeadersOnly>
bool RunProfiled(SearchState& state, SearchHooks& hooks, FastVariant variant, LevelProfile& profile) {
    if (!FastSearchFits(state)) return RunSearch(state, hooks);
    const bool lanes = variant == FastVariant::kLanes && FastVariantRuns(FastVariant::kLanes);
    // The wider sets run without the profile, which then stays empty.
    const bool exhausted = WithNarrowestSets(state, [&]<class Sets>() {
        if constexpr (kProfiled<Sets>)
            return RunEnumeration<Sets, true, LeadersOnly>(state, hooks, lanes, &profile);
        else
            return RunEnumeration<Sets, false, LeadersOnly>(state, hooks, lanes, nullptr);
    });
    profile.level.store(kLevelCount, std::memory_order_relaxed);
    return exhausted;
}

}  // namespace

bool RunFastSearchProfiled(SearchState& state, SearchHooks& hooks, FastVariant variant,
                           LevelProfile& profile) {
    return RunProfiled<false>(state, hooks, variant, profile);
}

bool RunLeaderSearchProfiled(SearchState& state, SearchHooks& hooks, FastVariant variant,
                             LevelProfile& profile) {
    return RunProfiled<true>(state, hooks, variant, profile);
}

bool RunFastSearchWith(SearchState& state, SearchHooks& hooks, FastVariant variant) {
    return RunFastEnumerator<false>(state, hooks, variant);
}

bool RunLeaderSearchWith(SearchState& state, SearchHooks& hooks, FastVariant variant) {
    return RunFastEnumerator<true>(state, hooks, variant);
}

bool RunLeaderSearch(SearchState& state, SearchHooks& hooks) {
    return RunLeaderSearchWith(
        state, hooks, FastVariantRuns(FastVariant::kLanes) ? FastVariant::kLanes : FastVariant::kWords);
}

}  // namespace zanthe
