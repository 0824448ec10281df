// A census shard: what `--census -q --shard K/N` writes. It holds no cubes,
// only what identifies the run and the slice (so that a merge can place it
// exactly once), the slice's census with the digests of its class leaders,
// and the summary; a few kilobytes at any bound.
//
//   {"censusShard": {"version": V, "upperBound": U, "shard": "K/N", "start": null,
//                    "units": {"first": F, "end": E, "of": T},
//                    "run": {"id": I, "host": H, "started": S}}}
//   {"census": {...}}
//   {"summary": {...}}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/census_output.h"
#include "driver/run_records.h"

namespace zanthe::driver {

// What tells one run of a shard from another: a random id, drawn when the
// run starts, the host it ran on and when it started. Two files with one id
// are copies of one run, never a second run.
struct RunIdentity {
    std::string id;  // 16 hexadecimal digits
    std::string host;
    std::string started;  // UTC, as 2026-12-17T06:21:43Z

    friend bool operator==(const RunIdentity&, const RunIdentity&) = default;
};

// A fresh identity for the run starting now.
RunIdentity NewRunIdentity();

struct CensusShard {
    std::string version;
    RunIdentity run;
    std::int32_t upperBound = 0;
    std::int64_t shard = 0;  // K of "K/N"
    std::int64_t shards = 0;
    ShardSlice slice;  // the work units of the run that the shard ran
    CensusRows rows;
    // The summary, of the same shard; a census counts more solutions than a
    // run numbers.
    RunSummary summary;
};

// The first line of a census shard.
std::string CensusShardHeader(const CensusShard& shard);

// Whether a file that begins with `text` is meant as a census shard.
bool LooksLikeCensusShard(std::string_view text);

// The census shard in `text`, checked as if it came from anywhere: the three
// lines and nothing else, each value in range, this program's version, the
// census of the run's bound, and the summary of the same run and slice
// counting the census's solutions and reaching its smallest bound.
struct CensusShardReading {
    std::optional<CensusShard> shard;
    std::string error;  // "LINE: what is wrong"
};
CensusShardReading ReadCensusShard(std::string_view text);

}  // namespace zanthe::driver
