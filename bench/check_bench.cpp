// What the driver's check of each solution costs: FindCubeFault and
// UpperBoundOf over the 3,072 images of the first solution of U = 58 (all
// of them solutions), many times over; prints the processor time per cube
// of each.
//
//   zanthe_check_bench [-r N]   N passes over the images (2000 by default)
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/cube_check.h"
#include "engine/cube_symmetry.h"
#include "engine/fast_search.h"

namespace {

using namespace zanthe;

double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The run's first solution; the run ends there.
class FirstSolution : public SearchHooks {
public:
    explicit FirstSolution(const SearchState& state) : state_(state) {}
    bool ReduceUpperBound() override { return true; }
    bool ReportSolution() override {
        cube = state_.cells;
        return false;
    }
    CubeCells cube;

private:
    const SearchState& state_;
};

}  // namespace

int main(int argc, char** argv) {
    int passes = 2000;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "-r" && i + 1 < argc) {
            passes = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: zanthe_check_bench [-r N]\n");
            return 2;
        }
    }
    SearchState state;
    PrepareSearchState(state, 58, nullptr);
    FirstSolution first(state);
    RunFastSearch(state, first);
    const CubeCells full = FilledCube(first.cube);
    std::vector<CubeCells> images;
    for (const CubeTransformation& map : SolutionSpaceMaps()) images.push_back(map.Image(full));

    std::size_t faults = 0;
    double start = ProcessorSeconds();
    for (int pass = 0; pass < passes; ++pass)
        for (const CubeCells& cube : images) faults += !FindCubeFault(cube, 6, 59).empty();
    const double checkSeconds = ProcessorSeconds() - start;
    std::int64_t bounds = 0;
    start = ProcessorSeconds();
    for (int pass = 0; pass < passes; ++pass)
        for (const CubeCells& cube : images) bounds += UpperBoundOf(cube);
    const double boundSeconds = ProcessorSeconds() - start;

    const double cubes = static_cast<double>(passes) * static_cast<double>(images.size());
    std::printf("%zu images, %d passes\n", images.size(), passes);
    std::printf("FindCubeFault  %6.1f ns per cube\n", 1e9 * checkSeconds / cubes);
    std::printf("UpperBoundOf   %6.1f ns per cube\n", 1e9 * boundSeconds / cubes);
    if (faults != 0 || bounds != static_cast<std::int64_t>(cubes) * 58) {
        std::fprintf(stderr, "wrong: %zu faults, bounds add up to %lld\n", faults,
                     static_cast<long long>(bounds));
        return 1;
    }
    return 0;
}
