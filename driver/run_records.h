// The records that the driver's files share, each written and read in this
// one place, where every field's name is written once: the shard "K/N", the
// start values "c04,c11,c10,c14,c09", the slice of a split run's work units
// and the summary that closes a run's output (and a census shard).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/number_text.h"
#include "engine/search_state.h"

namespace zanthe::driver {

// The longest time in seconds a run's summary may tell (some 31,000 years):
// a time read from a file beyond it is refused, so that the times of any
// number of shards add up to a finite number.
inline constexpr double kMostSeconds = 1e12;  // 10^12, as the refusals say

// "K/N": shard K of a run split into N.
std::string ShardText(std::int64_t shard, std::int64_t shards);
// K and N of "K/N": digits only, 1 <= K <= N, in 64 bits. A missing slash
// or number is a character that is not allowed, as the window's input check
// words it.
TextVerdict ReadShardText(std::string_view text, std::int64_t& shard, std::int64_t& shards);

// "c04,c11,c10,c14,c09", as --start takes them.
std::string StartValuesText(const StartValues& start);
// The five start values, each checked as the window checks its marked
// boxes, against 64 - U ... U + 1. Empty, or what is wrong, naming `name`
// (the option or the field the text comes from) and the cell.
std::string ReadStartValuesText(std::string_view text, std::int32_t upperBound, std::string_view name,
                                StartValues& start);
// What a start value must be for the upper bound, as the refusals say it.
std::string StartValuesAccepted(std::int32_t upperBound);

// The slice of the run's work units that a shard ran: first ... end - 1 of
// `of`.
struct ShardSlice {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    std::uint64_t of = 0;

    friend bool operator==(const ShardSlice&, const ShardSlice&) = default;
};

// {"first": F, "end": E, "of": T}.
std::string SliceJson(const ShardSlice& slice);
// Such an object (its JSON text), with F <= E <= T. Empty, or what is wrong.
std::string ReadSliceJson(std::string_view text, ShardSlice& slice);

// What the summary of a run's output says; a shard's also says which shard
// of how many it is, its start values and its slice.
struct RunSummary {
    std::int32_t upperBound = 0;
    std::int64_t solutions = 0;
    std::optional<std::int32_t> smallestUpperBound;  // none without a solution
    std::uint64_t marks = 0;
    std::uint64_t workingDisplays = 0;
    double seconds = 0;
    bool complete = false;                  // the enumeration was exhausted
    std::int64_t shard = 0;                 // K of "K/N"; 0 for a whole run, whose summary has no K/N
    std::int64_t shards = 0;                // N
    std::optional<StartValues> start = {};  // a shard's start values, null if none
    ShardSlice slice = {};                  // the work units a shard ran

    friend bool operator==(const RunSummary&, const RunSummary&) = default;
};

// {"summary": {...}} and a line break; the members "shard", "start" and
// "units" only for a shard (`shards` > 0).
std::string SummaryJson(const RunSummary& summary);

// The object of "summary" (its JSON text), each field checked as if it came
// from anywhere, in any order and each once. With `shardOnly` it must be a
// shard's summary; else a whole run's, without "shard", "start" or
// "units", is read too. Empty, or what is wrong.
std::string ReadSummaryObject(std::string_view text, bool shardOnly, RunSummary& summary);

}  // namespace zanthe::driver
