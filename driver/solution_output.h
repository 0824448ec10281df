// How the driver writes solutions and the closing summary, as text for
// people and as JSON Lines for programs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/cube_model.h"
#include "engine/solution_text.h"

namespace zanthe::driver {

// The longest time in seconds a run's summary may tell (some 31,000 years):
// a time read from a file beyond it is refused, so that the times of any
// number of shards add up to a finite number.
inline constexpr double kMostSeconds = 1e12;  // 10^12, as the refusals say

// The slice of the run's work units that a shard ran: first ... end - 1 of
// `of`.
struct ShardSlice {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    std::uint64_t of = 0;

    friend bool operator==(const ShardSlice&, const ShardSlice&) = default;
};

struct RunView {
    std::int32_t upperBound;
    std::int64_t solutions;
    std::optional<std::int32_t> smallestUpperBound;  // none without a solution
    std::uint64_t marks;
    std::uint64_t workingDisplays;
    double seconds;
    bool complete;           // the enumeration was exhausted
    std::string shard = {};  // "K/N" for one shard of a split run
    std::string start = {};  // the start values "c04,c11,c10,c14,c09", if any
    ShardSlice slice = {};   // with `shard`
};

// "K/N": the shard of a split run, as summaries and census shards write it.
std::string ShardText(std::int64_t shard, std::int64_t shards);
// K and N of "K/N": digits only, 1 <= K <= N; false for anything else.
bool ReadShardText(std::string_view text, std::int64_t& shard, std::int64_t& shards);

// A solution as one JSON object; SolutionText (engine) is the plain form.
std::string SolutionJson(const SolutionView& solution);

std::string SummaryText(const RunView& run);
std::string SummaryJson(const RunView& run);

}  // namespace zanthe::driver
