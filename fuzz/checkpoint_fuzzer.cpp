// Arbitrary bytes as a checkpoint file. A checkpoint the reader accepts
// must be one the driver could have written: written out again, it reads
// back as the same checkpoint. And a run resumes from it, as the driver's
// command line would resume it, without a fault: from the bytes as they
// come and from the same contents given their checksum, so that the checks
// behind the checksum are tried too. Only runs that end in a moment (upper
// bounds up to 40) are resumed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/checkpoint.h"
#include "driver/commands.h"

namespace {

using namespace zanthe::driver;

constexpr std::int32_t kLargestResumedBound = 40;

// A folder of this process's own for the checkpoint and its output.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string name = "/tmp/zanthe-checkpoint-fuzz-XXXXXX";
        if (mkdtemp(name.data()) == nullptr) std::abort();
        return name;
    }();
    return folder;
}

void Write(const std::string& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The command line of the run the checkpoint belongs to, with --resume.
std::vector<std::string> CommandOf(const Checkpoint& c, const std::string& folder) {
    std::vector<std::string> words = {"-u", std::to_string(c.upperBound), "--no-reduce", "--threads", "1",
                                      "-o", folder + "/out", "--checkpoint", folder + "/checkpoint", "--resume"};
    if (c.start)
        words.insert(words.end(), {"-s", std::to_string(c.start->c04) + "," + std::to_string(c.start->c11) + "," +
                                             std::to_string(c.start->c10) + "," + std::to_string(c.start->c14) +
                                             "," + std::to_string(c.start->c09)});
    if (c.shards > 1) words.insert(words.end(), {"--shard", std::to_string(c.shard) + "/" + std::to_string(c.shards)});
    if (c.json) words.push_back("--json");
    if (c.quiet) words.push_back("-q");
    if (c.census) words.push_back("--census");
    if (c.classes) words.insert(words.end(), {"--classes", folder + "/classes"});
    return words;
}

// Resumes the run from `text` as its checkpoint, with an empty output (and
// classes file) beside it.
void Resume(std::string_view text) {
    const CheckpointReading reading = ReadCheckpoint(text);
    if (!reading.checkpoint || reading.checkpoint->upperBound > kLargestResumedBound) return;
    const ParsedCommandLine parsed = ParseCommandLine(CommandOf(*reading.checkpoint, Folder()));
    if (parsed.action != ParsedCommandLine::Action::run) return;
    Write(Folder() + "/checkpoint", text);
    Write(Folder() + "/out", "");
    Write(Folder() + "/classes", "");
    const int status = RunCommand(parsed.options, SettingsOf(parsed.options));
    if (status != 0 && status != kExitBadCommandLine && status != kExitCannotWrite) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CheckpointReading reading = ReadCheckpoint(text);
    if (reading.checkpoint.has_value() == !reading.error.empty()) std::abort();
    if (reading.checkpoint) {
        const Checkpoint& c = *reading.checkpoint;
        if (c.unitsDone > c.units || c.shard < 1 || c.shard > c.shards) std::abort();
        const CheckpointReading again = ReadCheckpoint(CheckpointText(c));
        if (!again.checkpoint || !(*again.checkpoint == c)) std::abort();
    }
    Resume(text);
    nlohmann::json contents = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (contents.is_object()) {
        contents.erase("crc32");
        contents["crc32"] = CheckpointChecksum(contents);
        Resume(contents.dump());
    }
    return 0;
}
