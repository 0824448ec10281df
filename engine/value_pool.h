// The table of free values, indexed directly by value.
#pragma once

#include <cstdint>
#include <vector>

namespace zanthe {

// Entry v is 1 while value v is free and 0 while a placed cell holds it.
// The index range is fixed when the pool is created; every index passed in
// must lie inside it.
class ValuePool {
public:
    ValuePool() = default;

    // A pool for the values first ... last, both included, all free.
    ValuePool(std::int32_t first, std::int32_t last)
        : first_(first), entries_(static_cast<std::size_t>(last - first + 1), 1) {}

    bool IsFree(std::int32_t v) const { return entries_[Index(v)] != 0; }
    void Mark(std::int32_t v) { entries_[Index(v)] = 0; }
    void Release(std::int32_t v) { entries_[Index(v)] = 1; }

    // The entries themselves, entry 0 standing for First(), for the
    // enumeration's inner loops.
    std::int32_t* Entries() { return entries_.data(); }

    std::int32_t First() const { return first_; }
    std::int32_t Last() const { return first_ + static_cast<std::int32_t>(entries_.size()) - 1; }
    bool Contains(std::int32_t v) const { return v >= first_ && v <= Last(); }

    bool AllFree() const {
        for (std::int32_t e : entries_)
            if (e == 0) return false;
        return true;
    }

private:
    std::size_t Index(std::int32_t v) const { return static_cast<std::size_t>(v - first_); }

    std::int32_t first_ = 0;
    std::vector<std::int32_t> entries_;
};

}  // namespace zanthe
