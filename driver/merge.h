// Puts the JSON outputs of the shards of one split run back together.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zanthe::driver {

// Checks that `files` hold shards 1 ... N of one run, each once and each
// complete, and every cube in them as a single run checks a solution; then
// writes the whole run to `out` as JSON Lines: its solutions numbered as the
// single run numbers them, then one summary. Nothing is written for a set
// that fails. Returns an empty string, or what is wrong, naming the file and
// the line.
std::string MergeShards(const std::vector<std::string>& files, std::ostream& out);

}  // namespace zanthe::driver
