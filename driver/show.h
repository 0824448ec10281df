// zanthe-search --show: the cubes of the program's own JSON files (a classes
// file, a run's or a shard's output, a census shard) in the plain layout,
// each checked as a run checks a cube it has found.
#pragma once

#include <string>
#include <vector>

#include "driver/run_output.h"

namespace zanthe::driver {

// Writes the cubes of each file to `out`, in the order of the files: a
// heading "FILE:LINE: solution N, bound B" (or "class N") with the bound
// the cube needs, the four layers side by side as a run prints a solution,
// and an empty line; "FILE: no cubes" for a file without any. Each file is
// read and checked whole before any of its cubes is written, and read again
// to write them. Returns an empty string, or what is wrong with the first
// file that is refused, "FILE:LINE: what is wrong"; the files before it are
// written by then. A stop signal ends it between two cubes.
std::string ShowFiles(const std::vector<std::string>& files, RunOutput& out);

}  // namespace zanthe::driver
