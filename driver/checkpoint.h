// The checkpoint of a resumable run: which command it belongs to and how
// far it had come. It is one line of JSON, read back as if it came from
// anywhere, and replaced as a whole, never patched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/census_output.h"
#include "driver/run_settings.h"
#include "driver/work_units.h"

namespace zanthe::driver {

struct Checkpoint {
    // The command, as far as it decides the output.
    std::int32_t upperBound = 0;
    std::optional<StartValues> start;
    std::int64_t shard = 1;
    std::int64_t shards = 1;
    bool json = false;
    bool quiet = false;
    bool census = false;
    bool classes = false;  // with a classes file
    // How far the run had come: units done in order, of how many.
    std::uint64_t unitsDone = 0;
    std::uint64_t units = 0;
    std::int32_t freshStart = 1;  // for the next unit
    std::uint64_t outputBytes = 0;
    std::int64_t solutions = 0;
    std::optional<std::int32_t> smallestUpperBound;
    std::uint64_t marks = 0;
    std::uint64_t workingDisplays = 0;
    double seconds = 0;
    CensusRows censusRows;  // a census run's census so far
    std::uint64_t classesBytes =
        0;  // how long the classes file was, in the form it has while the run goes on

    friend bool operator==(const Checkpoint&, const Checkpoint&) = default;
};

// The checkpoint's command part filled in from the run's settings.
Checkpoint CheckpointOf(const RunSettings& settings);

// One line of JSON that ends in its own checksum, "crc32".
std::string CheckpointText(const Checkpoint& checkpoint);

// The checksum of a checkpoint's JSON object without its "crc32" member:
// zlib's CRC-32 of the object written compactly with its members in order,
// as 8 hexadecimal digits, so that any JSON spacing reads back.
std::string CheckpointChecksum(const nlohmann::json& withoutChecksum);

// The checkpoint a text holds, or what is wrong with it.
struct CheckpointReading {
    std::optional<Checkpoint> checkpoint;
    std::string error;
};
CheckpointReading ReadCheckpoint(std::string_view text);

// Empty when the checkpoint belongs to the run of `settings`, else what
// differs.
std::string CommandDifference(const Checkpoint& checkpoint, const RunSettings& settings);

// Empty when the checkpoint fits the run it is to resume, else what does
// not, naming the field: its units are the run's (`units` of them, the
// first of the run's units being `firstUnit` of `runUnits`), its
// "freshStart" fits the start values, and the output `output` holds at
// least "outputBytes" bytes, ending there in a line break after the
// checkpoint's last solution, which lies in one of the units done.
// `emptyFrom` becomes the first of the run's units that the checkpoint
// counts as done after the one of the output's last solution (the first
// unit done, when the output holds none yet): those must hold no solution,
// which only running them again can tell. Where it cannot be told so (a
// quiet run, or start values that may still be in use), it is the end of
// the units done.
std::string RunDifference(const Checkpoint& checkpoint, const RunSettings& settings,
                          const std::string& output, const std::vector<WorkUnit>& runUnits,
                          std::size_t firstUnit, std::size_t units, std::size_t& emptyFrom);

}  // namespace zanthe::driver
