#include "driver/merge.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "driver/solution_output.h"
#include "engine/cube_check.h"

namespace zanthe::driver {

namespace {

struct Shard {
    std::string file;
    std::int64_t k = 0;
    std::int64_t n = 0;
    std::string upperBound, start, complete;
    std::int64_t solutions = 0;
    std::uint64_t marks = 0, workingDisplays = 0;
    double seconds = 0;
    std::vector<CubeCells> cubes;
};

// The text of a field of a summary line: a number, true, false, null or a string.
std::optional<std::string> Field(const std::string& line, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("\"" + name + "\": (\"[^\"]*\"|[^,}]*)"))) return std::nullopt;
    return m[1].str();
}

std::string ReadShard(const std::string& file, Shard& shard) {
    std::ifstream in(file);
    if (!in) return file + ": cannot be read";
    shard.file = file;
    bool summary = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("{\"solution\"")) {
            std::smatch m;
            if (!std::regex_search(line, m, std::regex("\"cells\": \\[([^\\]]*)\\]")))
                return file + ": a solution without its cells";
            std::istringstream values(m[1].str());
            CubeCells cells;
            for (int k = 1; k <= kCellCount; ++k) {
                values >> cells[k];
                values.ignore(1);
            }
            if (!values && !values.eof()) return file + ": a solution with unreadable cells";
            shard.cubes.push_back(cells);
        } else if (line.starts_with("{\"summary\"")) {
            if (summary) return file + ": two summaries";
            summary = true;
            const auto shardText = Field(line, "shard");
            if (!shardText) return file + ": not the output of a shard (no \"shard\" in its summary)";
            if (std::sscanf(shardText->c_str(), "\"%lld/%lld\"", reinterpret_cast<long long*>(&shard.k),
                            reinterpret_cast<long long*>(&shard.n)) != 2)
                return file + ": unreadable shard " + *shardText;
            shard.upperBound = Field(line, "upperBound").value_or("");
            shard.start = Field(line, "start").value_or("");
            shard.complete = Field(line, "complete").value_or("");
            shard.solutions = std::stoll(Field(line, "solutions").value_or("0"));
            shard.marks = std::stoull(Field(line, "marks").value_or("0"));
            shard.workingDisplays = std::stoull(Field(line, "workingDisplays").value_or("0"));
            shard.seconds = std::stod(Field(line, "seconds").value_or("0"));
        }
    }
    if (!summary) return file + ": no summary; the shard did not finish";
    if (shard.complete != "true")
        return file + ": shard " + std::to_string(shard.k) + " did not run to its end";
    if (shard.solutions != static_cast<std::int64_t>(shard.cubes.size()))
        return file + ": its summary counts " + std::to_string(shard.solutions) +
               " solutions, the file holds " + std::to_string(shard.cubes.size());
    return {};
}

}  // namespace

std::string MergeShards(const std::vector<std::string>& files, std::ostream& out) {
    std::vector<Shard> shards(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (std::string problem = ReadShard(files[i], shards[i]); !problem.empty()) return problem;

    const Shard& first = shards.front();
    std::map<std::int64_t, const Shard*> byNumber;
    for (const Shard& s : shards) {
        if (s.n != first.n || s.upperBound != first.upperBound || s.start != first.start)
            return s.file + " belongs to another run than " + first.file +
                   " (shards, upper bound or start values differ)";
        if (const auto [it, fresh] = byNumber.emplace(s.k, &s); !fresh)
            return "shard " + std::to_string(s.k) + " is given twice: " + it->second->file + " and " + s.file;
    }
    std::string missing;
    for (std::int64_t k = 1; k <= first.n; ++k)
        if (!byNumber.count(k)) missing += (missing.empty() ? "" : ", ") + std::to_string(k);
    if (!missing.empty()) return "shards missing of " + std::to_string(first.n) + ": " + missing;

    RunView run{std::stoi(first.upperBound), 0, std::nullopt, 0, 0, 0, true};
    for (const auto& [k, shard] : byNumber) {
        for (const CubeCells& cells : shard->cubes) {
            const std::int32_t bound = UpperBoundOf(cells);
            if (!run.smallestUpperBound || bound < *run.smallestUpperBound) run.smallestUpperBound = bound;
            out << SolutionJson({++run.solutions, *run.smallestUpperBound, cells});
        }
        run.marks += shard->marks;
        run.workingDisplays += shard->workingDisplays;
        run.seconds += shard->seconds;
    }
    out << SummaryJson(run);
    return {};
}

}  // namespace zanthe::driver
