// Puts the JSON outputs of the shards of one split run back together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/run_output.h"
#include "driver/run_records.h"
#include "engine/census.h"

namespace zanthe::driver {

// Checks that `files` hold shards 1 ... N of one run, each once and each
// complete, and every cube in them as a single run checks a solution; then
// writes the whole run to `out` as JSON Lines: its solutions numbered as the
// single run numbers them, then one summary. A set that fails is refused
// before anything is written: the files are read once to check them and
// once more to print, and a file that changes in between is refused where
// the second reading finds the change. Returns an empty string, or what is
// wrong, naming the file and the line.
// With `census`, the merged run's cubes are counted into it too and its
// census line comes before the summary; shards that ran from start values
// are then refused, as a census counts only complete runs.
std::string MergeShards(const std::vector<std::string>& files, RunOutput& out, Census* census = nullptr);

// Checks that `files` hold the census shards (census_shard.h) of one run,
// every shard at least once and each complete, and writes the run's census
// line and summary to `out`, as the single run with --census --json -q
// writes them. Two files of one shard, whether in `files` or among
// `replicas` (second runs of some shards), must agree in every count and
// every digest of their class leaders. `report` then says which shards were
// run twice and which once. Returns an empty string or what is wrong.
std::string MergeCensusShards(const std::vector<std::string>& files, const std::vector<std::string>& replicas,
                              RunOutput& out, std::string& report);

// Adds a shard's summary to the whole run's `run`: its solutions (at most
// `mostSolutions` in all), values marked, working displays and seconds,
// and its smallest upper bound. Empty, or the count that would overflow;
// `run` is then as it was.
std::string AddShardSummary(RunSummary& run, const RunSummary& shard, std::int64_t mostSolutions);

// Whether the file begins as a census shard does.
bool IsCensusShardFile(const std::string& file);

}  // namespace zanthe::driver
