// Runs the engine headless on fixed workloads and prints the values marked,
// the time taken and the time per marked value.
//
//   zanthe_bench            all workloads
//   zanthe_bench NAME...    only the named ones
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/search.h"

namespace {

using zanthe::SearchState;

struct Workload {
    const char* name;
    std::int32_t upperBound;
    bool reduce;
};

// The two yardsticks: a full count without reduction, and the window's
// defaults run to the end.
constexpr Workload kWorkloads[] = {
    {"u56-full", 56, false},
    {"u64-defaults", 64, true},
};

class CountingHooks : public zanthe::SearchHooks {
public:
    explicit CountingHooks(bool reduce) : reduce_(reduce) {}
    bool ReduceUpperBound() override { return reduce_; }

private:
    bool reduce_;
};

void Run(const Workload& w) {
    SearchState state;
    zanthe::PrepareSearchState(state, w.upperBound, nullptr);
    CountingHooks hooks(w.reduce);
    const auto start = std::chrono::steady_clock::now();
    zanthe::RunSearch(state, hooks);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto marks = state.counters.marks;
    std::printf("%-14s U=%-3d reduce=%-3s solutions=%-4d smallest=%-3d marks=%-12llu %8.3f s %6.3f ns/mark\n",
                w.name, w.upperBound, w.reduce ? "on" : "off", state.solutionCount, state.smallestUpperBound,
                static_cast<unsigned long long>(marks), seconds, seconds * 1e9 / static_cast<double>(marks));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> wanted(argv + 1, argv + argc);
    for (const Workload& w : kWorkloads) {
        bool chosen = wanted.empty();
        for (std::string_view name : wanted) chosen |= name == w.name;
        if (chosen) Run(w);
    }
}
