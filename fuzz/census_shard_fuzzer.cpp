// Arbitrary bytes as a census shard. A census shard the reader accepts must
// be one the driver could have written: written out again, it reads back as
// the same shard.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/census_shard.h"
#include "driver/solution_output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zanthe::driver;
    const CensusShardReading reading =
        ReadCensusShard(std::string_view(reinterpret_cast<const char*>(data), size));
    if (reading.shard.has_value() == !reading.error.empty()) std::abort();
    if (!reading.shard) return 0;
    const CensusShard& s = *reading.shard;
    if (s.shard < 1 || s.shard > s.shards || s.unitsFirst > s.unitsEnd || s.unitsEnd > s.units) std::abort();
    const RunView run{s.upperBound,         s.solutions,
                      s.smallestUpperBound, s.marks,
                      s.workingDisplays,    0,
                      s.complete,           std::to_string(s.shard) + "/" + std::to_string(s.shards)};
    const std::string again = CensusShardHeader(s) + "{\"census\": " + CensusObject(s.rows, s.upperBound) +
                              "}\n" + SummaryJson(run);
    const CensusShardReading second = ReadCensusShard(again);
    if (!second.shard || second.shard->rows != s.rows || second.shard->version != s.version ||
        second.shard->unitsFirst != s.unitsFirst || second.shard->unitsEnd != s.unitsEnd ||
        second.shard->solutions != s.solutions || second.shard->marks != s.marks)
        std::abort();
    return 0;
}
