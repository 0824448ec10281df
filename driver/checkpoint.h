// The checkpoint of a resumable run: which command it belongs to and how
// far it had come. It is one line of JSON, read back as if it came from
// anywhere, and replaced as a whole, never patched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/census_output.h"
#include "driver/options.h"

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

// The checkpoint's command part filled in from the options.
Checkpoint CheckpointOf(const Options& options);

std::string CheckpointText(const Checkpoint& checkpoint);

// The checkpoint a text holds, or what is wrong with it.
struct CheckpointReading {
    std::optional<Checkpoint> checkpoint;
    std::string error;
};
CheckpointReading ReadCheckpoint(std::string_view text);

// Empty when the checkpoint belongs to the command of `options`, else what
// differs.
std::string CommandDifference(const Checkpoint& checkpoint, const Options& options);

// Replaces the file at `path` by one holding `text`: written to a temporary
// file in the same folder, flushed to the disk and renamed over it, so that
// the file is the old one or the new one whenever the machine stops. Empty
// or what went wrong.
std::string ReplaceFile(const std::string& path, std::string_view text);

}  // namespace zanthe::driver
