// Arbitrary bytes as a shard file. The first byte chooses how much the reader
// takes in at a time, so that values that go on past the end of a read are
// tried too; every solution read goes through the merge's cube check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "driver/shard_reader.h"
#include "engine/cube_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunkBytes = 64 + std::size_t{data[0]} * 16;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    zanthe::driver::ShardSummary summary;
    std::int64_t solutions = 0;
    const std::string problem = zanthe::driver::ReadShard(
        in,
        [&](const zanthe::driver::ShardSolution& s) {
            if (s.number != ++solutions) std::abort();
            (void)zanthe::UpperBoundOf(s.cells);
            return zanthe::FindWrittenCubeFault(s.cells, 64 - s.smallestUpperBound, s.smallestUpperBound + 1);
        },
        summary, size - 1, chunkBytes);
    // A file that is read to its end has its summary, which counts the
    // solutions handed over.
    if (problem.empty() &&
        (summary.solutions != solutions || summary.shard < 1 || summary.shard > summary.shards))
        std::abort();
    return 0;
}
