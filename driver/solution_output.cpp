#include "driver/solution_output.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "driver/readable_text.h"
#include "engine/run_summary.h"

namespace zanthe::driver {

std::string SolutionJson(const SolutionView& solution) {
    // Written into one buffer with std::to_chars: a merge prints millions of
    // these lines.
    const CubeCells full = FilledCube(solution.cells);
    char buffer[64 * 13 + 96];
    char* at = buffer;
    auto put = [&](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
    auto number = [&](std::int64_t v) { at = std::to_chars(at, buffer + sizeof buffer, v).ptr; };
    put("{\"solution\": ");
    number(solution.number);
    put(", \"smallestUpperBound\": ");
    number(solution.smallestUpperBound);
    put(", \"cells\": [");
    for (int k = 1; k <= kCellCount; ++k) {
        if (k > 1) put(", ");
        number(full[k]);
    }
    put("]}\n");
    return std::string(buffer, at);
}

std::string SummaryText(const RunView& run) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", run.seconds);
    std::string text = SummaryMessage(run.solutions) + "\n";
    text += "upper bound " + std::to_string(run.upperBound) + ": ";
    text += run.smallestUpperBound ? "smallest upper bound reached " + std::to_string(*run.smallestUpperBound)
                                   : std::string("no upper bound reached");
    text += ", " + CountText(run.marks, "value marked", "values marked") + ", " +
            CountText(run.workingDisplays, "working display", "working displays") + ", " + seconds + " s";
    if (!run.complete) text += ", stopped before the end of the search";
    return text + "\n";
}

std::string ShardText(std::int64_t shard, std::int64_t shards) {
    return std::to_string(shard) + "/" + std::to_string(shards);
}

bool ReadShardText(std::string_view text, std::int64_t& shard, std::int64_t& shards) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return false;
    auto whole = [](std::string_view digits, std::int64_t& out) {
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        return error == std::errc{} && end == digits.data() + digits.size();
    };
    return whole(text.substr(0, slash), shard) && whole(text.substr(slash + 1), shards) && shard >= 1 &&
           shard <= shards;
}

std::string SummaryJson(const RunView& run) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f", run.seconds);
    return "{\"summary\": {\"upperBound\": " + std::to_string(run.upperBound) +
           ", \"solutions\": " + std::to_string(run.solutions) + ", \"smallestUpperBound\": " +
           (run.smallestUpperBound ? std::to_string(*run.smallestUpperBound) : std::string("null")) +
           ", \"marks\": " + std::to_string(run.marks) +
           ", \"workingDisplays\": " + std::to_string(run.workingDisplays) + ", \"seconds\": " + seconds +
           ", \"complete\": " + (run.complete ? "true" : "false") +
           (run.shard.empty() ? std::string()
                              : ", \"shard\": \"" + run.shard + "\", \"start\": " +
                                    (run.start.empty() ? std::string("null") : "\"" + run.start + "\"") +
                                    ", \"units\": {\"first\": " + std::to_string(run.slice.first) +
                                    ", \"end\": " + std::to_string(run.slice.end) +
                                    ", \"of\": " + std::to_string(run.slice.of) + "}") +
           "}}\n";
}

}  // namespace zanthe::driver
