// Arbitrary bytes as a checkpoint file. A checkpoint the reader accepts
// must be one the driver could have written: written out again, it reads
// back as the same checkpoint.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "driver/checkpoint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zanthe::driver::CheckpointReading reading = zanthe::driver::ReadCheckpoint(text);
    if (reading.checkpoint.has_value() == !reading.error.empty()) std::abort();
    if (!reading.checkpoint) return 0;
    const zanthe::driver::Checkpoint& c = *reading.checkpoint;
    if (c.unitsDone > c.units || c.shard < 1 || c.shard > c.shards) std::abort();
    const zanthe::driver::CheckpointReading again =
        zanthe::driver::ReadCheckpoint(zanthe::driver::CheckpointText(c));
    if (!again.checkpoint || !(*again.checkpoint == c)) std::abort();
    return 0;
}
