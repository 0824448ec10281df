/*
 * Builds a table of refusal counts indexed by value and keeps it in step with the limits. The
 * constructor sizes it from the pool's range and the extremes of the formulas, then fills it.
 * MoveLimits later rewrites only the share the limits contribute.
 */
#include "engine/refusal_counts.h"

#include <algorithm>

namespace zanthe::detail {

namespace {

// The smallest and largest value the formulas can give when every free cell
// lies in [first, last].
void WidenToFormulas(std::int64_t first, std::int64_t last, std::int64_t& lowest, std::int64_t& highest) {
    for (const CellFormula& f : kFormulas) {
        std::int64_t least = f.constant;
        std::int64_t most = f.constant;
        for (int c : f.coefficient) {
            // A negative coefficient swaps the ends: c = -2 over [1, 9] gives -18 ... -2.
            least += std::min(c * first, c * last);
            most += std::max(c * first, c * last);
        }
        lowest = std::min(lowest, least);
        highest = std::max(highest, most);
    }
}

}  // namespace

RefusalCounts::RefusalCounts(const SearchState& state)
    : low_(state.lowBound), high_(state.highBound) {
    const ValuePool& pool = state.valuePool;
    std::int64_t lowest = std::min<std::int64_t>(0, pool.First());
    std::int64_t highest = std::max<std::int64_t>(0, pool.Last());
    WidenToFormulas(pool.First(), pool.Last(), lowest, highest);
    lowest_ = static_cast<std::int32_t>(lowest);
    highest_ = static_cast<std::int32_t>(highest);
    counts_.assign(static_cast<std::size_t>(highest - lowest + 1), Count{0});
    at_ = counts_.data() - lowest_;
    for (std::int32_t v = lowest_; v <= highest_; ++v)
        Add(v, !InsideLimits(v) + (pool.Contains(v) && !pool.IsFree(v)));
}

void RefusalCounts::MoveLimits(std::int32_t low, std::int32_t high) {
    if (low == low_ && high == high_) return;
    // Runs while the old limits are still stored, so that every value counts as outside; the
    // second loop takes that back inside the new ones. From (0, 10) to (0, 8), 5 ends unchanged, 8
    // and 9 gain one.
    for (std::int32_t v = lowest_; v <= highest_; ++v) Add(v, InsideLimits(v));
    low_ = low;
    high_ = high;
    for (std::int32_t v = lowest_; v <= highest_; ++v) Add(v, -InsideLimits(v));
}

}  // namespace zanthe::detail
