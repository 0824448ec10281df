// For every value a cell can be given, the number of reasons not to place
// it now. Internal to the engine.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/search_state.h"

namespace zanthe::detail {

// A value is refused once while a placed cell holds it and once while it
// lies outside the limits (lowBound, highBound); it may be placed when its
// count is 0. The reference enumeration keeps these counts beside the value
// pool, so that testing a dependent is one load, whatever its value: inside
// or outside the pool's range, inside or outside the limits.
class RefusalCounts {
public:
    // Counts for every value that a free cell within the pool's range, or
    // any formula of those, can take, starting from the state's limits and
    // the cells its pool holds as taken.
    explicit RefusalCounts(const SearchState& state);

    bool Allows(std::int32_t v) const { return at_[v] == Count{0}; }
    void Hold(std::int32_t v) { Add(v, 1); }
    void Release(std::int32_t v) { Add(v, -1); }

    // The limits are now (low, high): values that left them gain a refusal,
    // values that came back inside lose one.
    void MoveLimits(std::int32_t low, std::int32_t high);

    std::int32_t Lowest() const { return lowest_; }
    std::int32_t Highest() const { return highest_; }
    int CountOf(std::int32_t v) const { return static_cast<int>(at_[v]); }

private:
    // A byte of its own type: a store through a plain byte pointer may
    // alias anything, and would make the enumeration reload its pointers
    // after every placed value.
    enum class Count : std::uint8_t {};

    void Add(std::int32_t v, int d) { at_[v] = Count(static_cast<int>(at_[v]) + d); }
    bool InsideLimits(std::int32_t v) const { return v > low_ && v < high_; }

    std::int32_t lowest_;
    std::int32_t highest_;
    std::vector<Count> counts_;
    // counts_ shifted so that at_[v] is the count of the value v. The range
    // always includes 0, so that at_ points inside counts_.
    Count* at_;
    std::int32_t low_;
    std::int32_t high_;
};

}  // namespace zanthe::detail
