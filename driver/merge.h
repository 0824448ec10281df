// Puts the JSON outputs of the shards of one split run back together.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zanthe::driver {

// Checks that `files` hold shards 1 ... N of one run, each once and each
// complete, and writes the whole run to `out` as JSON Lines: its solutions
// numbered as the single run numbers them, then one summary. Returns an
// empty string, or what is wrong.
std::string MergeShards(const std::vector<std::string>& files, std::ostream& out);

}  // namespace zanthe::driver
