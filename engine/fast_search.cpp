// The fast enumeration's entry points: whether the processor and the bound
// fit it, the narrowest width of value sets that holds the run's pool, and
// the narrower widths a run goes on with once a reduction lets them.
#include "engine/fast_search.h"

#include <tuple>
#include <type_traits>

#include "engine/fast_enumerator.h"
#include "engine/processor.h"

namespace zanthe {

namespace detail {
ZANTHE_ENUMERATIONS(extern, NarrowSets, ZANTHE_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, WideSets, ZANTHE_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, RegisterSets<3>, ZANTHE_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, RegisterSets<4>, ZANTHE_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, RegisterSets<8>, ZANTHE_NO_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, WordArraySets<3>, ZANTHE_NO_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, WordArraySets<4>, ZANTHE_NO_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, WordArraySets<8>, ZANTHE_NO_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, WordArraySets<16>, ZANTHE_NO_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, WordArraySets<32>, ZANTHE_NO_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(extern, RuntimeWordSets, ZANTHE_NO_PROFILED_ENUMERATIONS)
}  // namespace detail

using namespace detail;

namespace {

// Whether the sets hold every value from low + 1 to high - 1.
template <class Sets>
constexpr bool SetsHold(std::int32_t low, std::int32_t high) {
    return low >= Sets::kBase - 1 && high <= Sets::kBase + Sets::kBits;
}

// Whether every value the pool can index fits the sets; the pool's ends lie
// just outside the values the sets hold.
template <class Sets>
bool SetsHoldPool(const SearchState& state) {
    return SetsHold<Sets>(state.valuePool.First(), state.valuePool.Last());
}

// The widths of the sets, narrowest first: one word up to U = 64, two up to
// 96; then, on a processor with the lane instructions and for the variant
// that uses them, three words of an AVX-512 register up to 128, four up to
// 160 and all eight up to 288; otherwise three words up to 128 and four up
// to 160, eight up to 288; then twice the width at each step up to 32 words
// (U = 1,056), so that a set is at most twice as wide as its bound needs;
// above, sets of the run's width (runtime_sets.h), which store the words of
// the run's pool, up to U = 1,000,032. One and two words and the three- and
// four-word registers run level 0 in lanes (a register per word of a set
// for the last two) and have a profiled enumeration.
using SetWidths = std::tuple<NarrowSets, WideSets, RegisterSets<3>, RegisterSets<4>, RegisterSets<8>,
                             WordArraySets<3>, WordArraySets<4>, WordArraySets<8>, WordArraySets<16>,
                             WordArraySets<32>, RuntimeWordSets>;
using WidestSets = std::tuple_element_t<std::tuple_size_v<SetWidths> - 1, SetWidths>;

template <class Sets>
constexpr bool kProfiled = std::is_same_v<Sets, NarrowSets> || std::is_same_v<Sets, WideSets> ||
                           std::is_same_v<Sets, RegisterSets<3>> || std::is_same_v<Sets, RegisterSets<4>>;

// Whether the run uses the sets when they are the narrowest that hold its
// values: the registers hold what three, four and eight words hold.
template <class Sets>
bool SetsRun(bool lanes) {
    if constexpr (std::is_same_v<Sets, RegisterSets<3>> || std::is_same_v<Sets, RegisterSets<4>> ||
                  std::is_same_v<Sets, RegisterSets<8>>)
        return lanes;
    else if constexpr (std::is_same_v<Sets, WordArraySets<3>> || std::is_same_v<Sets, WordArraySets<4>> ||
                       std::is_same_v<Sets, WordArraySets<8>>)
        return !lanes;
    else
        return true;
}

// run.template operator()<Sets>() with the narrowest sets that run and for
// which holds.template operator()<Sets>(); some must.
template <class Holds, class Run>
bool WithNarrowestSets(bool lanes, Holds&& holds, Run&& run) {
    return [&]<class... Sets>(std::tuple<Sets...>*) {
        bool exhausted = false;
        const bool ran = ((SetsRun<Sets>(lanes) && holds.template operator()<Sets>() &&
                           (exhausted = run.template operator()<Sets>(), true)) ||
                          ...);
        (void)ran;
        return exhausted;
    }(static_cast<SetWidths*>(nullptr));
}

template <bool LeadersOnly>
bool RunFrom(SearchState& state, SearchHooks& hooks, bool lanes, LevelProfile* profile, int level,
             const FreeCells& free);

// The widest sets that run and hold fewer values than Sets, and the run's
// way on to them.
template <class Sets, bool LeadersOnly>
NarrowerSets NarrowerThan(bool lanes) {
    NarrowerSets narrower;
    [&]<class... Others>(std::tuple<Others...>*) {
        ((Others::kBits < Sets::kBits && SetsRun<Others>(lanes) && Others::kBits > narrower.highBound - narrower.lowBound - 1
              ? (narrower = {Others::kBase - 1, Others::kBase + Others::kBits, RunFrom<LeadersOnly>}, 0)
              : 0),
         ...);
    }(static_cast<SetWidths*>(nullptr));
    return narrower;
}

// The enumeration with the sets, the profile counted when they have a
// profiled enumeration; from the candidate (*from)[level] of `level` on
// when `from` is given.
template <class Sets, bool LeadersOnly>
bool RunWith(SearchState& state, SearchHooks& hooks, bool lanes, LevelProfile* profile, int level,
             const FreeCells* from) {
    const NarrowerSets narrower = NarrowerThan<Sets, LeadersOnly>(lanes);
    if constexpr (kProfiled<Sets>) {
        if (profile != nullptr)
            return RunEnumeration<Sets, true, LeadersOnly>(state, hooks, lanes, profile, narrower, level, from);
    }
    // The wider sets run without the profile; those of the run's width
    // store the words of the values its pool indexes.
    if constexpr (std::is_same_v<Sets, RuntimeWordSets>) {
        const RuntimeWordWindow window(state.valuePool.First(), state.valuePool.Last());
        return RunEnumeration<Sets, false, LeadersOnly>(state, hooks, lanes, nullptr, narrower, level, from);
    }
    return RunEnumeration<Sets, false, LeadersOnly>(state, hooks, lanes, nullptr, narrower, level, from);
}

// The rest of a run whose limits narrower sets now hold, with the narrowest
// that hold them.
template <bool LeadersOnly>
bool RunFrom(SearchState& state, SearchHooks& hooks, bool lanes, LevelProfile* profile, int level,
             const FreeCells& free) {
    return WithNarrowestSets(
        lanes, [&]<class Sets>() { return SetsHold<Sets>(state.lowBound, state.highBound); },
        [&]<class Sets>() { return RunWith<Sets, LeadersOnly>(state, hooks, lanes, profile, level, &free); });
}

}  // namespace

bool FastSearchFits(const SearchState& state) {
    return Processor().bitInstructions && SetsHoldPool<WidestSets>(state);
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
bool RunFastEnumerator(SearchState& state, SearchHooks& hooks, FastVariant variant, LevelProfile* profile) {
    if (!FastSearchFits(state)) return RunSearch(state, hooks);
    const bool lanes = variant == FastVariant::kLanes && FastVariantRuns(FastVariant::kLanes);
    const bool exhausted = WithNarrowestSets(
        lanes, [&]<class Sets>() { return SetsHoldPool<Sets>(state); },
        [&]<class Sets>() { return RunWith<Sets, LeadersOnly>(state, hooks, lanes, profile, 0, nullptr); });
    if (profile != nullptr) profile->level.store(kLevelCount, std::memory_order_relaxed);
    return exhausted;
}

}  // namespace

bool RunFastSearchProfiled(SearchState& state, SearchHooks& hooks, FastVariant variant,
                           LevelProfile& profile) {
    return RunFastEnumerator<false>(state, hooks, variant, &profile);
}

bool RunLeaderSearchProfiled(SearchState& state, SearchHooks& hooks, FastVariant variant,
                             LevelProfile& profile) {
    return RunFastEnumerator<true>(state, hooks, variant, &profile);
}

bool RunFastSearchWith(SearchState& state, SearchHooks& hooks, FastVariant variant) {
    return RunFastEnumerator<false>(state, hooks, variant, nullptr);
}

bool RunLeaderSearchWith(SearchState& state, SearchHooks& hooks, FastVariant variant) {
    return RunFastEnumerator<true>(state, hooks, variant, nullptr);
}

bool RunLeaderSearch(SearchState& state, SearchHooks& hooks) {
    return RunLeaderSearchWith(
        state, hooks, FastVariantRuns(FastVariant::kLanes) ? FastVariant::kLanes : FastVariant::kWords);
}

}  // namespace zanthe
