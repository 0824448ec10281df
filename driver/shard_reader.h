// Reads the JSON output of one shard of a split run: its solutions, then its
// summary, as JSON values in any valid JSON spacing (one a line as the
// driver writes them, or as a JSON tool rewrote them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>

#include "driver/run_records.h"
#include "engine/cube_model.h"

namespace zanthe::driver {

struct ShardSolution {
    std::int64_t line;  // where its JSON value begins, 1 for the first line
    std::int64_t number;
    std::int32_t smallestUpperBound;
    CubeCells cells;  // all 64 as written, repeated cells included
};

// A shard's summary and the line it begins on.
struct ShardSummary : RunSummary {
    std::int64_t line = 0;

    friend bool operator==(const ShardSummary&, const ShardSummary&) = default;
};

// Called for each solution in the order of the file; returns an empty string
// or what is wrong with it.
using TakeSolution = std::function<std::string(const ShardSolution&)>;

// The buffer reads this much of the file at a time; no JSON value may be
// longer.
inline constexpr std::size_t kShardChunkBytes = std::size_t{1} << 20;

// Reads `in` to its end, which must come within `fileBytes` (the file's
// size when the reader looked at it): a file that grows past it is
// refused, so that a file another program appends to is read once, within
// its size. Checks the form: every value is a solution, numbered
// 1, 2, ... with 64 cells in the widest value range, or the summary, which
// comes once and last and counts the solutions. Returns an empty string, or
// "LINE: what is wrong". `chunkBytes` is there for tests of values that span
// two reads.
std::string ReadShard(std::istream& in, const TakeSolution& take, ShardSummary& summary, std::uint64_t fileBytes,
                      std::size_t chunkBytes = kShardChunkBytes);

// The same for the JSON output of any run: a shard's, or a whole run's,
// whose summary has neither "shard", "start" nor "units" (`summary.shards`
// stays 0);
// a quiet run's output, whose summary counts solutions that the file does
// not hold, is read too.
std::string ReadRunOutput(std::istream& in, const TakeSolution& take, ShardSummary& summary,
                          std::uint64_t fileBytes);

}  // namespace zanthe::driver
