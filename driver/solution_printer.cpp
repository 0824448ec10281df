#include "driver/solution_printer.h"

#include <iostream>

#include "driver/solution_output.h"
#include "engine/cube_check.h"

namespace zanthe::driver {

bool SolutionPrinter::Take(const CubeCells& cells, std::int32_t reportedBound) {
    ++count_;
    const std::int32_t needed = UpperBoundOf(cells);
    std::string fault = FindCubeFault(cells, 64 - options_.upperBound, options_.upperBound + 1);
    if (fault.empty() && options_.reduce && needed != reportedBound)
        fault = "its upper bound " + std::to_string(needed) + " differs from the smallest upper bound " +
                std::to_string(reportedBound);
    if (!fault.empty()) {
        failedCheck_ = "solution " + std::to_string(count_) + " fails its check: " + fault;
        return false;
    }
    if (!smallest_ || needed < *smallest_) smallest_ = needed;
    if (census_) census_->Add(cells);
    if (!options_.quiet) {
        if (options_.progress) std::cerr << "\r\033[K" << std::flush;
        const SolutionView view{count_, *smallest_, cells};
        std::cout << (options_.json ? SolutionJson(view) : SolutionText(view, options_.reduce)) << std::flush;
    }
    return !ReachedMaximum();
}

}  // namespace zanthe::driver
