// How even the shards of a split run are: runs every work unit of the full
// count at bound U (no reduction, no start values) on two threads, then
// prints, for N shards cut by expected work, the largest shard's marks
// against the mean, and the same for shards of equal numbers of units.
//
//   zanthe_shard_balance_bench [-u U] [-n N]   (U = 60, N = 64 by default)
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "driver/work_units.h"
#include "engine/search.h"

namespace {

using namespace zanthe;

class CountingSink : public driver::UnitSink {
public:
    bool Take(const CubeCells&) override { return true; }
};

// Largest over mean of the shards' marks, for shards given by `cut`.
template <class Cut>
double Balance(const std::vector<std::uint64_t>& marks, std::int64_t n, Cut cut) {
    std::uint64_t largest = 0, total = 0;
    for (std::int64_t k = 1; k <= n; ++k) {
        const auto [first, last] = cut(k);
        std::uint64_t sum = 0;
        for (std::size_t i = first; i < last; ++i) sum += marks[i];
        largest = std::max(largest, sum);
        total += sum;
    }
    return static_cast<double>(largest) / (static_cast<double>(total) / static_cast<double>(n));
}

}  // namespace

int main(int argc, char** argv) {
    std::int32_t u = 60;
    std::int64_t n = 64;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        if (flag == "-u") u = std::atoi(argv[i + 1]);
        if (flag == "-n") n = std::atoll(argv[i + 1]);
    }
    SearchState state;
    PrepareSearchState(state, u, nullptr);
    const std::vector<driver::WorkUnit> units = driver::WorkUnitsOf(state);
    const std::vector<double> work = driver::ExpectedWork(state, units);

    std::vector<std::uint64_t> marks(units.size());
    std::atomic<std::size_t> next{0};
    const std::atomic<bool> cancelled{false};
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < 2; ++t)
            workers.emplace_back([&] {
                CountingSink sink;
                for (std::size_t i; (i = next++) < units.size();)
                    marks[i] =
                        driver::RunUnit(state, RunFastSearch, units[i], 1, sink, cancelled).counters.marks;
            });
    }
    std::uint64_t largestUnit = 0, total = 0;
    for (std::uint64_t m : marks) {
        largestUnit = std::max(largestUnit, m);
        total += m;
    }
    const auto count = static_cast<std::int64_t>(units.size());
    std::printf("U = %d: %zu units, %llu marks, largest unit %.4f of all\n", u, units.size(),
                static_cast<unsigned long long>(total),
                static_cast<double>(largestUnit) / static_cast<double>(total));
    std::printf("N = %lld shards by expected work: largest/mean marks %.3f\n", static_cast<long long>(n),
                Balance(marks, n, [&](std::int64_t k) { return driver::ShardUnits(work, k, n); }));
    std::printf("N = %lld shards of equal unit counts: largest/mean marks %.3f\n", static_cast<long long>(n),
                Balance(marks, n, [&](std::int64_t k) {
                    return std::pair{static_cast<std::size_t>((k - 1) * count / n),
                                     static_cast<std::size_t>(k * count / n)};
                }));
}
