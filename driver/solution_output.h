// How the driver writes solutions and the closing summary, as text for
// people and as JSON Lines for programs.
#pragma once

#include <string>

#include "driver/run_records.h"
#include "engine/cube_model.h"
#include "engine/solution_text.h"

namespace zanthe::driver {

// A solution as one JSON object; SolutionText (engine) is the plain form.
std::string SolutionJson(const SolutionView& solution);

// The summary for people; SummaryJson (run_records.h) is the JSON form.
std::string SummaryText(const RunSummary& run);

}  // namespace zanthe::driver
