// Arbitrary bytes as a census shard. A census shard the reader accepts must
// be one the driver could have written: written out again, it reads back as
// the same shard.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/census_shard.h"
#include "driver/run_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zanthe::driver;
    const CensusShardReading reading =
        ReadCensusShard(std::string_view(reinterpret_cast<const char*>(data), size));
    if (reading.shard.has_value() == !reading.error.empty()) std::abort();
    if (!reading.shard) return 0;
    const CensusShard& s = *reading.shard;
    if (s.shard < 1 || s.shard > s.shards || s.slice.first > s.slice.end || s.slice.end > s.slice.of) std::abort();
    const std::string again = CensusShardHeader(s) + "{\"census\": " + CensusObject(s.rows, s.upperBound) +
                              "}\n" + SummaryJson(s.summary);
    const CensusShardReading second = ReadCensusShard(again);
    if (!second.shard || second.shard->rows != s.rows || second.shard->version != s.version ||
        second.shard->slice != s.slice || second.shard->summary.solutions != s.summary.solutions ||
        second.shard->summary.marks != s.summary.marks)
        std::abort();
    return 0;
}
